// Replacing a whole file so that a reader never sees half of it and a failed write loses
// nothing: the new contents go to a temporary file in the same directory (so that the rename
// cannot cross file systems), which is then renamed over the old file.
//
// The temporary name carries the process id, so two programs writing the same file at once do
// not write into each other's temporary file. A failed write removes the temporary file only
// when it created it: whatever else occupied the name (a directory, a pipe) is not its to delete.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace common {

// "<path>.<process id>.tmp", in the directory of `path`.
std::string TemporaryPathFor(const std::string& path);

// Writes `bytes` under the temporary name and renames it over `path`. Returns nothing on
// success, else a message naming the failed operation and the file, e.g.
// "cannot write 'result.txt': File too large". On failure `path` is untouched and the
// temporary file is gone if this call created it. A file already under the temporary name (left
// by an earlier process of the same id) is written over; a directory there stops the write.
std::optional<std::string> ReplaceFileContents(const std::string& path, std::string_view bytes);

// For writers that create the file themselves by name: calls `write` with the temporary name
// (refusing first if something already occupies it), then renames the result over `path`.
// `write` returns nothing on success or the reason it failed; the message returned here names
// the operation and `path` as ReplaceFileContents does. On failure whatever `write` left under
// the temporary name is removed and `path` is untouched.
std::optional<std::string> ReplaceFileWith(
    const std::string& path,
    const std::function<std::optional<std::string>(const std::string& temporaryPath)>& write);

// Why a file could not be created at `path`, found before any work is done: creates a probe file
// "<path>.<process id>.probe" beside it and removes it again. Returns the operating system's
// reason ("Permission denied", "No such file or directory", "Read-only file system") or
// nothing when the folder takes new files. A folder that a check of its permission bits would
// pass (root, /proc, a read-only mount) is found out too. The file at `path` itself is not
// touched.
std::optional<std::string> CreationProblem(const std::string& path);

}  // namespace common
