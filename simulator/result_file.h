// The result file of a run: the spectrum's nine header texts, the five run parameters and the
// three tallies as fixed-width number fields, laid out as common/result_layout.h describes.
#pragma once

#include <array>
#include <string>

#include "input_data.h"
#include "tallies.h"

namespace phantomrun {

// A value rounded to `decimals` decimals (halves away from zero) in a right-aligned field of
// `width` characters, without a digit before the point when the integer part is 0 (0.1 with 3
// decimals in 6 characters is "  .100"). A value too wide for the field gives asterisks.
std::string fixedField(float value, int width, int decimals);

// A value as ".dddd" mantissa (from 0.1 to below 1, rounded halves away from zero), "E", the
// exponent's sign and two digits, right-aligned in `width` characters (1234.5 with 4 digits in
// 11 characters is "  .1235E+04", 0 is "  .0000E+00"). Too wide gives asterisks.
std::string exponentField(float value, int width, int mantissaDigits);

// The whole file, 2214 lines.
std::string resultFileText(const std::array<std::string, 10>& header,
                           const RunParameters& parameters, const Tallies& tallies);

// Writes the file under a temporary name in the same directory and renames it over `fileName`
// only when complete, so that a failed or interrupted run never leaves a half-written file nor
// damages an earlier one. Throws std::runtime_error naming the file and the failed operation.
void writeResultFile(const std::string& fileName, const std::array<std::string, 10>& header,
                     const RunParameters& parameters, const Tallies& tallies);

}  // namespace phantomrun
