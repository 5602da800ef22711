#include "number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace phantomview {

namespace {

std::string exponentText(int exponent) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
  return buffer;
}

// A value that rounds to zero is shown as 0, whatever its sign.
std::string withoutNegativeZero(std::string number) {
  if (number.starts_with("-") && number.find_first_not_of("-0.") == std::string::npos)
    number.erase(0, 1);
  return number;
}

}  // namespace

std::string formatNumber(double value, int significant) {
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, significant);
  return std::string(buffer, result.ptr);
}

std::string formatFixed(double value, int decimals) {
  char buffer[512];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  return std::string(buffer, result.ptr);
}

std::string formatWithError(double value, double error, int significant) {
  if (!std::isfinite(value) || !std::isfinite(error) || !(error > 0.0))
    return formatNumber(value, significant);
  // The last shown digit is the error's second significant one.
  const int lastDigit = static_cast<int>(std::floor(std::log10(error))) - 1;
  const int exponent = static_cast<int>(std::floor(std::log10(std::max(std::fabs(value), error))));
  // Below 0.001 and from 100000 up the numbers share a power of ten, as fixed notation would
  // need a run of zeros.
  if (exponent < -3 || exponent >= 5) {
    const double scale = std::pow(10.0, exponent);
    const int decimals = std::max(0, exponent - lastDigit);
    return "(" + withoutNegativeZero(formatFixed(value / scale, decimals)) + " \u00b1 " +
           formatFixed(error / scale, decimals) + ")" + exponentText(exponent);
  }
  const int decimals = std::max(0, -lastDigit);
  return withoutNegativeZero(formatFixed(value, decimals)) + " \u00b1 " +
         formatFixed(error, decimals);
}

std::string formatEstimate(const Estimate& e, int significant, const std::string& unknown) {
  return e.known() ? formatWithError(e.value, e.error, significant) : unknown;
}

std::string cellRangeText(const CellRange& range) {
  if (range.Count() == 0)
    return "no cells";
  return formatFixed(CellWidthCm * (range.first - 1), 1) + " to " +
         formatFixed(CellWidthCm * range.last, 1) + " cm";
}

}  // namespace phantomview
