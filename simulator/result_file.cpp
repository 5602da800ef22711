#include "result_file.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "common/file_replace.h"
#include "common/result_layout.h"

namespace phantomrun {

namespace {

// Enough digits to write any single-precision value exactly, so that the rounding below works
// on the true decimal expansion and not on an already rounded one.
constexpr int ExactDigits = 160;

// The exact decimal expansion of a non-negative value, fixed or scientific, to ExactDigits
// digits after the point. std::to_chars gives the same digits as printf's "%.*f" / "%.*e" (both
// are exact at this length), about twenty times faster: the result file's 120000 cells made the
// printf route a fifth of a whole run's instructions.
std::string exactDecimal(double magnitude, std::chars_format format) {
  // 39 integer digits of the largest float, the point, 160 decimals, an exponent: under 256.
  char buffer[256];
  const auto end =
      std::to_chars(buffer, buffer + sizeof buffer, magnitude, format, ExactDigits).ptr;
  return std::string(buffer, end);
}

// Adds one unit in the last place of a digit string; returns true when it carried out of the
// first digit (all nines).
bool incrementDigits(std::string& digits) {
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    if (*it != '9') {
      ++*it;
      return false;
    }
    *it = '0';
  }
  return true;
}

std::string inField(const std::string& text, int width) {
  if (static_cast<int>(text.size()) > width)
    return std::string(static_cast<std::size_t>(width), '*');
  return std::string(static_cast<std::size_t>(width) - text.size(), ' ') + text;
}

}  // namespace

std::string fixedField(float value, int width, int decimals) {
  if (!std::isfinite(value))
    return std::string(static_cast<std::size_t>(width), '*');
  const std::string exact =
      exactDecimal(std::fabs(static_cast<double>(value)), std::chars_format::fixed);
  const std::size_t point = exact.find('.');
  std::string integer = exact.substr(0, point);
  std::string fraction = exact.substr(point + 1, static_cast<std::size_t>(decimals));
  if (exact[point + 1 + static_cast<std::size_t>(decimals)] >= '5') {
    if (incrementDigits(fraction) && incrementDigits(integer))
      integer.insert(integer.begin(), '1');
  }
  if (integer == "0")
    integer.clear();
  std::string text;
  if (value < 0.0f)
    text += '-';
  text += integer;
  text += '.';
  text += fraction;
  return inField(text, width);
}

std::string exponentField(float value, int width, int mantissaDigits) {
  if (!std::isfinite(value))
    return std::string(static_cast<std::size_t>(width), '*');
  const auto digitCount = static_cast<std::size_t>(mantissaDigits);
  std::string mantissa(digitCount, '0');
  int exponent = 0;
  if (value != 0.0f) {
    // "d.ddd...e+XX": the value is 0.dddd... x 10^(XX + 1).
    const std::string exact =
        exactDecimal(std::fabs(static_cast<double>(value)), std::chars_format::scientific);
    const std::size_t e = exact.find('e');
    const std::string digits = exact.substr(0, 1) + exact.substr(2, e - 2);
    exponent = std::atoi(exact.c_str() + e + 1) + 1;
    mantissa = digits.substr(0, digitCount);
    if (digits[digitCount] >= '5' && incrementDigits(mantissa)) {
      mantissa.assign(digitCount, '0');
      mantissa[0] = '1';
      ++exponent;
    }
  }
  char exponentText[16];
  std::snprintf(exponentText, sizeof exponentText, "%c%02d", exponent < 0 ? '-' : '+',
                std::abs(exponent));
  std::string text;
  if (value < 0.0f)
    text += '-';
  text += '.';
  text += mantissa;
  text += 'E';
  text += exponentText;
  return inField(text, width);
}

std::string resultFileText(const std::array<std::string, 10>& header, const RunParameters& p,
                           const Tallies& tallies) {
  namespace layout = common::result_layout;
  static_assert(layout::kFilmCells == FilmBins && layout::kDepthCells == DepthBins &&
                layout::kHeaderBytes == TextWidth);
  std::string text;
  // 200 film lines of 220 characters per iy group, 200 slice lines of 2200: about 1 MB.
  text.reserve(1100000);
  for (int h = 1; h <= layout::kHeaderLines; ++h) {
    text += header[h];
    text += layout::kLineEnd;
  }
  const std::array<float, layout::kParameterCount> parameters = {
      p.leadThickness, p.phantomThickness, p.fieldSize, p.ffd, p.histories};
  for (int k = 0; k < layout::kParameterCount; ++k) {
    const layout::ParameterLine& line = layout::kParameterLines[k];
    text += line.Prefix;
    text += line.Exponent ? exponentField(parameters[k], line.Width, line.Digits)
                          : fixedField(parameters[k], line.Width, line.Digits);
    text += line.Suffix;
    text += layout::kLineEnd;
  }
  const auto cell = [](float value) {
    return exponentField(value, layout::kCellWidth, layout::kCellMantissaDigits);
  };
  for (int32_t iy = 1; iy <= FilmBins; ++iy) {
    for (int32_t first = 1; first <= FilmBins; first += layout::kFilmCellsPerLine) {
      for (int32_t ix = first; ix < first + layout::kFilmCellsPerLine; ++ix) {
        text += cell(tallies.film.at(ix, iy));
      }
      text += layout::kLineEnd;
    }
  }
  for (int32_t kind = PrimaryKind; kind <= ScatteredKind; ++kind) {
    for (int32_t iz = 1; iz <= DepthBins; ++iz) {
      for (int32_t ix = 1; ix <= FilmBins; ++ix) {
        text += cell(tallies.slice.at(kind, ix, iz));
      }
      text += layout::kLineEnd;
    }
  }
  return text;
}

void writeResultFile(const std::string& fileName, const std::array<std::string, 10>& header,
                     const RunParameters& parameters, const Tallies& tallies) {
  if (const auto problem =
          common::ReplaceFileContents(fileName, resultFileText(header, parameters, tallies))) {
    throw std::runtime_error(*problem);
  }
}

}  // namespace phantomrun
