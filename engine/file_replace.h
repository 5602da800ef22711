// The engine's face of common::ReplaceFileContents: a flag and a message, as the engine reports
// its failures. The bytes go to a temporary file in the same directory, which is then renamed
// over the old file.
#pragma once

#include <string>

namespace engine {

// Writes `bytes` to `fileName` by way of a temporary file. On failure the old file is untouched
// and `error` names the file and the problem ("cannot write 'B_FLUEN.dat': File too large").
bool ReplaceFileContents(const std::string& fileName, const std::string& bytes, std::string& error);

}  // namespace engine
