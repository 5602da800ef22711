#include "fixed_field.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

namespace phantomrun {

namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

// Converts a number written without blanks. `impliedDecimals` applies when the mantissa has no
// decimal point of its own; a bare sign may introduce the exponent only when
// `bareSignExponent` is set (fixed fields), as a free value never uses that form.
std::optional<float> parseNumber(std::string_view text, int impliedDecimals,
                                 bool bareSignExponent) {
  std::size_t pos = 0;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }
  std::string digits;
  int fractionDigits = 0;
  bool point = false;
  for (; pos < text.size(); ++pos) {
    const char c = text[pos];
    if (isDigit(c)) {
      digits += c;
      if (point)
        ++fractionDigits;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits.empty())
    return std::nullopt;

  long exponent = 0;
  if (pos < text.size()) {
    const char c = text[pos];
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
      ++pos;
    } else if (!(bareSignExponent && (c == '+' || c == '-'))) {
      return std::nullopt;
    }
    bool negativeExponent = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
      negativeExponent = text[pos] == '-';
      ++pos;
    }
    if (pos == text.size())
      return std::nullopt;
    for (; pos < text.size(); ++pos) {
      if (!isDigit(text[pos]))
        return std::nullopt;
      // Any exponent beyond this is out of range anyway; the cap only keeps the sum finite.
      if (exponent < 100000)
        exponent = exponent * 10 + (text[pos] - '0');
    }
    if (negativeExponent)
      exponent = -exponent;
  }

  // The decimal text is handed to a correctly rounding conversion straight to single precision,
  // so that no double rounding through double precision can occur.
  const long scale = exponent - (point ? fractionDigits : impliedDecimals);
  std::string decimal = (negative ? "-" : "") + digits + "e" + std::to_string(scale);
  float value = 0.0f;
  const auto result = std::from_chars(decimal.data(), decimal.data() + decimal.size(), value);
  if (result.ec != std::errc() || result.ptr != decimal.data() + decimal.size() ||
      !std::isfinite(value)) {
    // A mantissa of zeros is zero at any scale, and a number below 1 that is still out of
    // range is smaller than the least single-precision value: its nearest float is zero. Only
    // a number too large for single precision is refused.
    const std::size_t firstNonZero = digits.find_first_not_of('0');
    if (firstNonZero == std::string::npos ||
        scale + static_cast<long>(digits.size() - firstNonZero) <= 0) {
      return negative ? -0.0f : 0.0f;
    }
    return std::nullopt;
  }
  return value;
}

// The first value of the line, ended by a blank, tab, comma or the line's end.
std::string_view firstValue(std::string_view line) {
  std::size_t begin = 0;
  while (begin < line.size() && isBlank(line[begin]))
    ++begin;
  std::size_t end = begin;
  while (end < line.size() && !isBlank(line[end]) && line[end] != ',')
    ++end;
  return line.substr(begin, end - begin);
}

}  // namespace

std::string textColumns(std::string_view line, int first, int width) {
  std::string text(static_cast<std::size_t>(width), ' ');
  const auto start = static_cast<std::size_t>(first - 1);
  for (std::size_t i = 0; i < text.size() && start + i < line.size(); ++i) {
    text[i] = line[start + i];
  }
  return text;
}

std::optional<float> readFixedField(std::string_view line, int first, int width,
                                    int impliedDecimals) {
  std::string compact;
  for (const char c : textColumns(line, first, width)) {
    if (!isBlank(c))
      compact += c;
  }
  if (compact.empty())
    return 0.0f;
  return parseNumber(compact, impliedDecimals, true);
}

bool isBlankLine(std::string_view line) {
  for (const char c : line) {
    if (!isBlank(c))
      return false;
  }
  return true;
}

std::optional<float> readFreeReal(std::string_view line) {
  return parseNumber(firstValue(line), 0, false);
}

std::optional<int32_t> readFreeInteger(std::string_view line) {
  const std::string_view text = firstValue(line);
  int32_t value = 0;
  const char* begin = text.data();
  if (!text.empty() && text.front() == '+')
    ++begin;
  const auto result = std::from_chars(begin, text.data() + text.size(), value);
  if (begin == text.data() + text.size() || result.ec != std::errc() ||
      result.ptr != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

std::optional<std::string> decimalCommaText(std::string_view line) {
  const std::string_view value = firstValue(line);
  const std::size_t after = static_cast<std::size_t>(value.data() - line.data()) + value.size();
  const std::string_view digits =
      !value.empty() && (value[0] == '+' || value[0] == '-') ? value.substr(1) : value;
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), isDigit))
    return std::nullopt;
  if (after + 1 >= line.size() || line[after] != ',' || !isDigit(line[after + 1]))
    return std::nullopt;
  // The number as the writer meant it: up to the next blank, tab or comma.
  std::size_t end = after + 1;
  while (end < line.size() && !isBlank(line[end]) && line[end] != ',')
    ++end;
  return std::string(line.substr(value.data() - line.data(), end - (value.data() - line.data())));
}

}  // namespace phantomrun
