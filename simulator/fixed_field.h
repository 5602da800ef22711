// Reading rules of the simulator's input files: fixed fields taken from given columns, with
// implied decimals, and free values taken as the first value on a line. Pure text-to-number
// functions; the file handling lives in input_data.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace phantomrun {

// Columns first .. first + width - 1 (counted from 1, in bytes) of a line; a short line is
// padded with blanks, a long one cut.
std::string textColumns(std::string_view line, int first, int width);

// The number in the fixed field of `width` columns starting at column `first`. Blanks anywhere
// in the field are ignored and an all-blank field (or one beyond the end of a short line) reads
// as 0. Without its own decimal point the digits carry `impliedDecimals` decimals ("1234" with 3
// reads 1.234); an explicit point overrides them. An exponent may follow, introduced by E or D
// (either case) or by a bare sign ("1.5-3" is 1.5e-3). Returns nothing when the field holds
// something that is not a number, or a number too large for single precision; a number too
// small for it reads as 0, its nearest single-precision value.
std::optional<float> readFixedField(std::string_view line, int first, int width,
                                    int impliedDecimals);

// True when the line holds nothing but blanks and tabs.
bool isBlankLine(std::string_view line);

// The first value of a line, ended by a blank, a tab, a comma or the line's end; the rest of the
// line is ignored. A real may carry a sign, a decimal point and an E or D exponent.
std::optional<float> readFreeReal(std::string_view line);

// As readFreeReal for a whole number written without a decimal point.
std::optional<int32_t> readFreeInteger(std::string_view line);

// When the line's first value looks like a number written with a decimal comma ("10,5",
// "-0,25E1": digits, a comma, then a digit), that text, of which readFreeReal takes only the part
// before the comma; nothing otherwise.
std::optional<std::string> decimalCommaText(std::string_view line);

}  // namespace phantomrun
