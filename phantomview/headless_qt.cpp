/*
 * Prepares the process environment for Qt. The folder is recorded in `folder` only after mkdtemp
 * succeeds, so the destructor removes only what this code made.
 */
#include "headless_qt.h"

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace phantomview {

PrivateRuntimeFolder::~PrivateRuntimeFolder() {
  if (path.empty())
    return;
  // The error_code overload keeps remove_all from throwing inside a destructor; a failed removal
  // is simply dropped.
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

void prepareHeadlessQt(PrivateRuntimeFolder& folder) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr)
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // A non-empty session folder is left in use and folder.path stays empty.
  if (runtime != nullptr && *runtime != '\0')
    return;
  std::error_code error;
  const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
  // On any failure XDG_RUNTIME_DIR stays unset.
  if (error)
    return;
  // mkdtemp makes the folder with mode 0700 under a name nobody else can have taken.
  std::string pattern = (temporary / "phantomview-runtime-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place, so pattern then holds the real path.
  if (mkdtemp(pattern.data()) == nullptr)
    return;
  folder.path = pattern;
  setenv("XDG_RUNTIME_DIR", folder.path.c_str(), 1);
}

}  // namespace phantomview
