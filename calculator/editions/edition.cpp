// Look-ups in an edition's resource set.
#include "calculator/editions/edition.h"

namespace editions {

// Scans Captions in order and returns the first entry whose Control matches exactly, so a later
// entry with the same name is never returned; TooltipOf below does the same over Tooltips.
std::string CaptionOf(const Edition& edition, const std::string& control) {
  for (const Caption& caption : edition.Captions) {
    if (caption.Control == control) {
      return caption.Text;
    }
  }
  return {};
}

std::string TooltipOf(const Edition& edition, const std::string& control) {
  for (const Caption& tooltip : edition.Tooltips) {
    if (tooltip.Control == control) {
      return tooltip.Text;
    }
  }
  return {};
}

// The pointer aims into the edition's Layout vector. For the function-local statics built by
// English() and Japanese(), it stays valid for the whole run.
const ControlLayout* LayoutOf(const Edition& edition, const std::string& control) {
  for (const ControlLayout& layout : edition.Layout) {
    if (layout.Control == control) {
      return &layout;
    }
  }
  return nullptr;
}

const WindowLayout* WindowLayoutOf(const Edition& edition, const std::string& window) {
  for (const WindowLayout& layout : edition.Windows) {
    if (layout.Window == window) {
      return &layout;
    }
  }
  return nullptr;
}

}  // namespace editions
