// Writing an output file so that nothing is lost: the bytes go to a temporary file in the same
// directory, which is renamed over the target only when complete.
#pragma once

#include <string>
#include <string_view>

namespace phantomview {

// Throws std::runtime_error naming the file and the failed operation.
void writeFileReplacing(const std::string& path, std::string_view bytes);

}  // namespace phantomview
