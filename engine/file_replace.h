// Replacing a whole file so that a reader never sees half of it and a failed write loses
// nothing: the bytes go to a temporary file in the same directory, which is then renamed over
// the old file.
#pragma once

#include <string>

namespace engine {

// Writes `bytes` to `fileName` by way of `fileName` + ".tmp". On failure the old file is
// untouched, the temporary file is removed and `error` names the file and the problem.
bool ReplaceFileContents(const std::string& fileName, const std::string& bytes, std::string& error);

}  // namespace engine
