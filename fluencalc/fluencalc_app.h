// fluencalc: the spectrum calculation of the calculator's Calculate button, from the command
// line. Options give the irradiation conditions as text, as the window's boxes hold them, so
// B_FLUEN.dat is byte-identical to what the window writes for the same typed texts.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace fluencalc {

// Exit statuses.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;  // the calculation or an input file failed
inline constexpr int kExitUsage = 2;    // the command line is wrong

// Runs fluencalc with the arguments after the program name, in the current directory. Results
// go to `out`; a one-line message naming the problem goes to `err`.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace fluencalc
