/*
 * Formats doubles as text with "." as the decimal point whatever the locale, with the rounding
 * done by std::to_chars. FormatNumber follows a pattern of '0' (required) and '#' (optional) digit
 * placeholders, keeping the text around them; NumberToText writes up to 15 significant digits in
 * positional notation, never with an exponent.
 */
#include "engine/number_format.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

namespace engine {

namespace {

bool IsPlaceholder(char c) {
  return c == '0' || c == '#' || c == '.';
}

bool AllZeroDigits(const std::string& text) {
  for (char c : text) {
    if (c >= '1' && c <= '9')
      return false;
  }
  return true;
}

}  // namespace

std::string FormatNumber(double value, std::string_view pattern) {
  if (!std::isfinite(value))
    return std::isnan(value) ? "nan" : (value > 0 ? "inf" : "-inf");

  // A pattern without any placeholder is returned unchanged, whatever the value.
  const std::size_t first = pattern.find_first_of("0#.");
  if (first == std::string_view::npos)
    return std::string(pattern);
  std::size_t last = first;
  for (std::size_t i = first; i < pattern.size(); ++i) {
    if (IsPlaceholder(pattern[i]))
      last = i;
  }
  const std::string_view prefix = pattern.substr(0, first);
  const std::string_view body = pattern.substr(first, last - first + 1);
  const std::string_view suffix = pattern.substr(last + 1);

  const std::size_t point = body.find('.');
  const std::string_view integer_part = body.substr(0, point);
  const std::string_view fraction_part =
      point == std::string_view::npos ? std::string_view() : body.substr(point + 1);
  // Only '0' counts towards the minimum digits; '#' and other characters in the integer part add
  // nothing.
  int min_integer = 0;
  for (char c : integer_part)
    min_integer += (c == '0');
  int max_fraction = 0;
  int min_fraction = 0;
  for (char c : fraction_part) {
    max_fraction += (c == '0' || c == '#');
    min_fraction += (c == '0');
  }

  // The exact binary value rounded to the requested decimals, always with "." whatever the
  // process locale (a window toolkit sets the locale from the user's environment).
  char buffer[400];  // the largest double has 309 integer digits
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                       std::chars_format::fixed, max_fraction);
  // When the digits do not fit the buffer, the pattern itself is returned.
  if (ec != std::errc())
    return std::string(pattern);
  const std::string digits(buffer, end);

  const std::size_t dot = digits.find('.');
  std::string integer_digits = digits.substr(0, dot);
  std::string fraction_digits = dot == std::string::npos ? std::string() : digits.substr(dot + 1);
  // Trailing zeros are dropped down to the count of '0' placeholders; e.g. "0.0#" with 2.5 gives
  // "2.50", then "2.5".
  while (static_cast<int>(fraction_digits.size()) > min_fraction && fraction_digits.back() == '0') {
    fraction_digits.pop_back();
  }
  // With no required integer digit, 0.5 under "#.##" becomes ".5".
  if (integer_digits == "0" && min_integer == 0)
    integer_digits.clear();
  while (static_cast<int>(integer_digits.size()) < min_integer) {
    integer_digits.insert(integer_digits.begin(), '0');
  }

  std::string text(prefix);
  // A value that rounds to all zeros gets no minus sign: -0.004 under "0.00" gives "0.00".
  if (value < 0 && !AllZeroDigits(integer_digits + fraction_digits))
    text += '-';
  text += integer_digits;
  // A pattern ending in "." keeps its point even without decimals; otherwise the point appears
  // only before remaining fraction digits.
  if (point != std::string_view::npos && (!fraction_digits.empty() || max_fraction == 0)) {
    text += '.';
  }
  text += fraction_digits;
  text += suffix;
  return text;
}

std::string NumberToText(double value) {
  if (!std::isfinite(value))
    return std::isnan(value) ? "nan" : (value > 0 ? "inf" : "-inf");
  if (value == 0)
    return "0";

  // "d.dddddddddddddde+XX": the 15 significant digits and the decimal exponent.
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                       std::chars_format::scientific, 14);
  if (ec != std::errc())
    return "0";
  const std::string scientific(buffer, end);
  const std::size_t e_pos = scientific.find('e');
  // The leading digit and the 14 after the point, without the point; e.g. 1234.5 gives
  // "123450000000000", trimmed to "12345" with exponent 3.
  std::string digits = scientific.substr(0, 1) + scientific.substr(2, e_pos - 2);
  const int exponent = std::atoi(scientific.c_str() + e_pos + 1);
  while (digits.size() > 1 && digits.back() == '0')
    digits.pop_back();

  std::string text = value < 0 ? "-" : "";
  if (exponent >= 0) {
    const std::size_t integer_count = static_cast<std::size_t>(exponent) + 1;
    // Exponent 3 gives four integer digits, so "12345" becomes "1234.5"; 1e20 pads "1" with 20
    // zeros.
    if (digits.size() <= integer_count) {
      text += digits + std::string(integer_count - digits.size(), '0');
    } else {
      text += digits.substr(0, integer_count) + "." + digits.substr(integer_count);
    }
  } else {
    // 0.00125 has exponent -3: "0." plus two zeros plus "125".
    text += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  }
  return text;
}

}  // namespace engine
