// Writing numbers as the calculator's displays and files show them.
#pragma once

#include <string>
#include <string_view>

namespace engine {

// Patterns in use, with where they appear (those of B_FLUEN.dat: common/exchange_layout.h).
inline constexpr std::string_view kPatternHvl = "#0.000";               // HVL boxes
inline constexpr std::string_view kPatternMatchedFiltration = "0.000";  // matched Text2
inline constexpr std::string_view kPatternCursorEnergy = "##0.0";       // cursor readout
inline constexpr std::string_view kPatternCursorValue = "##0.000";      // cursor readout

// Formats a value by a number pattern: "0" is a digit always shown, "#" a digit shown only
// when significant, "." the decimal point, any other character is copied. The value is rounded
// to the pattern's decimals (correctly rounded from the binary value). A minus sign goes in
// front of the first digit, and only when the rounded value is not zero. Integer digits beyond
// the pattern's positions are all shown.
std::string FormatNumber(double value, std::string_view pattern);

// Number-to-text without a pattern: the value rounded to 15 significant digits, in plain
// decimal with "." as the decimal point, no exponent, no trailing zeros, no trailing point
// (12 -> "12", 12.5 -> "12.5", 0.20000000000000004 -> "0.2").
std::string NumberToText(double value);

}  // namespace engine
