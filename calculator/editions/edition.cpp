// Look-ups in an edition's resource set.
#include "calculator/editions/edition.h"

namespace editions {

std::string CaptionOf(const Edition& edition, const std::string& control) {
  for (const Caption& caption : edition.Captions) {
    if (caption.Control == control) {
      return caption.Text;
    }
  }
  return {};
}

}  // namespace editions
