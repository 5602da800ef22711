// Loading what phantomview draws: the result file and, when it is there and belongs to it, its
// companion file (the same name with the extension .h5), read through the simulator's companion
// file module.
#pragma once

#include <iosfwd>
#include <string>

#include "view_data.h"

namespace phantomview {

// "Result.h5" for "Result.dat" (and for "Result").
std::string companionPathOf(const std::string& resultPath);

// The view of a result file, with its companion file when that can be read and belongs to the
// result file. A companion file that cannot be read or belongs to another run is reported on
// `warnings` ("phantomview: ignoring the companion file ...: why") and left aside. Throws
// std::runtime_error naming the result file when that cannot be read.
ViewData loadView(const std::string& resultPath, std::ostream& warnings);

}  // namespace phantomview
