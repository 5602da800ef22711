// What Qt needs before a QGuiApplication starts in a process without a display: the offscreen
// platform (unless the user chose another), and a private runtime folder when the session has
// none, so that Qt neither warns about a missing XDG_RUNTIME_DIR nor falls back to a shared
// folder under /tmp.
#pragma once

#include <string>

namespace phantomview {

// The runtime folder this process made for Qt; removed with everything in it when the value
// goes out of scope. Empty when the session already had one (or making one failed, in which
// case Qt's own fallback applies).
struct PrivateRuntimeFolder {
  std::string path;
  PrivateRuntimeFolder() = default;
  PrivateRuntimeFolder(const PrivateRuntimeFolder&) = delete;
  PrivateRuntimeFolder& operator=(const PrivateRuntimeFolder&) = delete;
  ~PrivateRuntimeFolder();
};

// Sets QT_QPA_PLATFORM to "offscreen" when it is unset and, when XDG_RUNTIME_DIR is unset or
// empty, makes a folder only this user may enter (mode 0700, as Qt demands) and points
// XDG_RUNTIME_DIR at it. Call before the QGuiApplication is made; `folder` must outlive it.
void prepareHeadlessQt(PrivateRuntimeFolder& folder);

}  // namespace phantomview
