/*
 * Adapts common::ReplaceFileContents, which returns an optional problem text, to a flag with that
 * text copied into `error`.
 */
#include "engine/file_replace.h"

#include "common/file_replace.h"

namespace engine {

bool ReplaceFileContents(const std::string& fileName, const std::string& bytes,
                         std::string& error) {
  if (const auto problem = common::ReplaceFileContents(fileName, bytes)) {
    error = *problem;
    return false;
  }
  return true;
}

}  // namespace engine
