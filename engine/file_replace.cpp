#include "engine/file_replace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace engine {

bool ReplaceFileContents(const std::string& fileName, const std::string& bytes,
                         std::string& error) {
  const std::string temporary = fileName + ".tmp";
  std::FILE* out = std::fopen(temporary.c_str(), "wb");
  if (out == nullptr) {
    error = fileName + ": cannot be written (" + std::strerror(errno) + ")";
    return false;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  const int write_errno = errno;
  const bool closed = std::fclose(out) == 0;
  if (!written || !closed) {
    error = fileName + ": writing failed (" + std::strerror(written ? errno : write_errno) + ")";
    std::remove(temporary.c_str());
    return false;
  }
  if (std::rename(temporary.c_str(), fileName.c_str()) != 0) {
    error = fileName + ": cannot be replaced (" + std::strerror(errno) + ")";
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace engine
