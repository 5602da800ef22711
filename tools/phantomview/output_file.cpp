/*
 * Writes the bytes to a temporary file named after the target and the process id, then renames it
 * over the target. Any failed step removes the temporary file and throws, so the previous target
 * is left as it was.
 */
#include "output_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace phantomview {

void writeFileReplacing(const std::string& path, std::string_view bytes) {
  // Same directory as the target, so that the rename cannot cross file systems.
  const std::string temporary = path + "." + std::to_string(getpid()) + ".tmp";
  const auto fail = [&](const std::string& operation, int error) {
    std::remove(temporary.c_str());
    throw std::runtime_error("cannot " + operation + " '" + path + "': " + std::strerror(error));
  };
  std::FILE* out = std::fopen(temporary.c_str(), "wb");
  if (out == nullptr)
    fail("create", errno);
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  // errno is saved before fclose, which may overwrite it, so that a short fwrite reports its own
  // error.
  const int writeError = errno;
  if (std::fclose(out) != 0 || !written)
    fail("write", written ? errno : writeError);
  if (std::rename(temporary.c_str(), path.c_str()) != 0)
    fail("replace", errno);
}

}  // namespace phantomview
