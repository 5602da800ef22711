#include "engine/text_number.h"

#include <locale.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace engine {

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Converts text already known to be a number, in the "C" locale so that "." is always the
// decimal point. Overflow gives +-infinity, underflow 0 or a subnormal (strtod's rules).
double ConvertNumber(std::string_view number) {
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  const std::string copy(number);
  return strtod_l(copy.c_str(), nullptr, c_locale);
}

}  // namespace

std::size_t NumberPrefixLength(std::string_view text) {
  std::size_t pos = 0;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
    ++pos;
  std::size_t digits = 0;
  while (pos < text.size() && IsDigit(text[pos])) {
    ++pos;
    ++digits;
  }
  if (pos < text.size() && text[pos] == '.') {
    std::size_t after = pos + 1;
    std::size_t fraction = 0;
    while (after < text.size() && IsDigit(text[after])) {
      ++after;
      ++fraction;
    }
    if (digits + fraction > 0) {
      pos = after;
      digits += fraction;
    }
  }
  if (digits == 0)
    return 0;
  // An exponent counts only when at least one exponent digit follows ("1e" reads as 1).
  if (pos < text.size() && (text[pos] == 'E' || text[pos] == 'e')) {
    std::size_t exp = pos + 1;
    if (exp < text.size() && (text[exp] == '+' || text[exp] == '-'))
      ++exp;
    const std::size_t first_digit = exp;
    while (exp < text.size() && IsDigit(text[exp]))
      ++exp;
    if (exp > first_digit)
      pos = exp;
  }
  return pos;
}

double TextToNumber(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size() && (text[start] == ' ' || text[start] == '\t'))
    ++start;
  const std::string_view rest = text.substr(start);
  const std::size_t length = NumberPrefixLength(rest);
  if (length == 0)
    return 0.0;
  return ConvertNumber(rest.substr(0, length));
}

bool ParseDataNumber(std::string_view item, double& value) {
  if (item.empty() || NumberPrefixLength(item) != item.size())
    return false;
  const double parsed = ConvertNumber(item);
  if (!std::isfinite(parsed))
    return false;
  value = parsed;
  return true;
}

}  // namespace engine
