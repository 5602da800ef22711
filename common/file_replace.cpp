#include "common/file_replace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace common {

namespace {

std::string Failure(const char* operation, const std::string& path, const std::string& reason) {
  return std::string("cannot ") + operation + " '" + path + "': " + reason;
}

std::string Occupied(const std::string& temporary) {
  return "the temporary file '" + temporary + "' already exists";
}

bool Exists(const std::string& name) {
  std::error_code ignored;
  return std::filesystem::exists(std::filesystem::symlink_status(name, ignored));
}

// Renames the temporary file over `path`; removes it on failure (it holds nothing anyone else
// could want: this call has just written it).
std::optional<std::string> RenameOver(const std::string& temporary, const std::string& path) {
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    const int error = errno;
    std::remove(temporary.c_str());
    return Failure("replace", path, std::strerror(error));
  }
  return std::nullopt;
}

}  // namespace

std::string TemporaryPathFor(const std::string& path) {
  return path + "." + std::to_string(getpid()) + ".tmp";
}

std::optional<std::string> CreationProblem(const std::string& path) {
  const std::string probe = path + "." + std::to_string(getpid()) + ".probe";
  const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    // A probe of an earlier process of this id: the folder takes files.
    if (errno == EEXIST)
      return std::nullopt;
    return std::string(std::strerror(errno));
  }
  close(fd);
  std::remove(probe.c_str());
  return std::nullopt;
}

std::optional<std::string> ReplaceFileContents(const std::string& path, std::string_view bytes) {
  const std::string temporary = TemporaryPathFor(path);
  // Created here, or else opened as it stands (a file left under this process's name by an
  // earlier process, a pipe); only in the first case is it ours to remove on failure.
  bool created = true;
  int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0 && errno == EEXIST) {
    created = false;
    fd = open(temporary.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  }
  if (fd < 0)
    return Failure("create", path, std::strerror(errno));
  const auto fail = [&](int error) {
    if (created)
      std::remove(temporary.c_str());
    return Failure("write", path, std::strerror(error));
  };
  std::string_view rest = bytes;
  while (!rest.empty()) {
    const ssize_t n = ::write(fd, rest.data(), rest.size());
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0) {
      const int error = errno;
      close(fd);
      return fail(error);
    }
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  if (close(fd) != 0)
    return fail(errno);
  return RenameOver(temporary, path);
}

std::optional<std::string> ReplaceFileWith(
    const std::string& path,
    const std::function<std::optional<std::string>(const std::string& temporaryPath)>& write) {
  const std::string temporary = TemporaryPathFor(path);
  if (Exists(temporary))
    return Failure("create", path, Occupied(temporary));
  if (const auto problem = write(temporary)) {
    // The name was free before the call, so whatever stands there now is the writer's.
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return Failure("write", path, *problem);
  }
  return RenameOver(temporary, path);
}

}  // namespace common
