// Numbers as phantomview's texts show them (C locale, "." decimal point): a number to a count of
// significant digits or decimals, an estimate as "value ± error", a range of cells in cm.
#pragma once

#include <string>

#include "view_data.h"

namespace phantomview {

// A number in C-locale notation with `significant` digits, shortest of fixed and exponent form.
std::string formatNumber(double value, int significant = 6);

// A number with a fixed count of decimals, C locale.
std::string formatFixed(double value, int decimals);

// "value ± error" with the error to two significant digits and the value to the same decimal
// place, sharing a power of ten when the numbers are very small or large:
// "0.5524 ± 0.0035", "(4.402 ± 0.032)e-04". Without a usable error, the value alone to
// `significant` digits.
std::string formatWithError(double value, double error, int significant = 5);

// An estimate as formatWithError shows it, or `unknown` when it has nothing to divide by.
std::string formatEstimate(const Estimate& e, int significant, const std::string& unknown = "n/a");

// Left edge of the range's first cell to right edge of its last, "8.0 to 20.0 cm", or
// "no cells".
std::string cellRangeText(const CellRange& range);

}  // namespace phantomview
