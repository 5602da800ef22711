// Writes a result file text in the exact layout phantomrun uses, independently of the reader:
// nine 30-byte header lines, five parameter lines, then the film map and the two slice maps as
// 11-character exponent fields, every line ended by CR LF.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "result_reader.h"

namespace phantomview::testing {

// '  .1235E+04' style: a point, `digits` mantissa digits (mantissa 0.1 to below 1), E, the
// exponent's sign and two digits, right-aligned in `width` characters.
inline std::string exponentField(double value, int width, int digits) {
  std::string body;
  if (value == 0.0) {
    body = "." + std::string(static_cast<std::size_t>(digits), '0') + "E+00";
  } else {
    // printf's d.ddd...e+XX is 0.dddd... x 10^(XX+1). The digits are rounded here, halves away
    // from zero (1234.5 gives .1235), from an expansion long enough to be exact for the values
    // the tests use.
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "%.40e", std::fabs(value));
    const std::string text = buffer;
    const std::size_t e = text.find('e');
    const std::string all = text.substr(0, 1) + text.substr(2, e - 2);
    int exponent = std::atoi(text.c_str() + e + 1) + 1;
    const auto n = static_cast<std::size_t>(digits);
    std::string mantissa = all.substr(0, n);
    if (all[n] >= '5') {
      int k = digits - 1;
      while (k >= 0 && mantissa[static_cast<std::size_t>(k)] == '9')
        mantissa[static_cast<std::size_t>(k--)] = '0';
      if (k < 0) {
        mantissa = "1" + std::string(n - 1, '0');
        ++exponent;
      } else {
        ++mantissa[static_cast<std::size_t>(k)];
      }
    }
    std::snprintf(buffer, sizeof buffer, "%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    body = (value < 0 ? "-." : ".") + mantissa + "E" + buffer;
  }
  return std::string(static_cast<std::size_t>(width) - body.size(), ' ') + body;
}

// ' 20.0' style: decimals after the point, no digit before it when the integer part is 0.
inline std::string fixedField(double value, int width, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  std::string text = buffer;
  if (text.starts_with("0."))
    text.erase(0, 1);
  return std::string(static_cast<std::size_t>(width) - text.size(), ' ') + text;
}

inline std::string resultText(const ResultData& d) {
  const std::string end = "\r\n";
  std::string text;
  for (const std::string& header : d.headers)
    text += header + end;
  text += " Pb thickness = " + fixedField(d.leadThicknessMm, 6, 3) + " mm" + end;
  text += " Phantom thickness = " + fixedField(d.phantomThicknessCm, 5, 1) + " cm" + end;
  text += " Field size = " + fixedField(d.fieldSizeCm, 5, 1) + " cm" + end;
  text += " FFD = " + fixedField(d.ffdCm, 5, 1) + " cm" + end;
  text += " History = " + exponentField(d.histories, 8, 1) + " photons" + end;
  for (int iy = 1; iy <= FilmBins; ++iy) {
    for (int ix = 1; ix <= FilmBins; ++ix) {
      text += exponentField(d.filmAt(ix, iy), 11, 4);
      if (ix % 20 == 0)
        text += end;
    }
  }
  for (int kind : {PrimaryKind, ScatteredKind}) {
    for (int iz = 1; iz <= DepthBins; ++iz) {
      for (int ix = 1; ix <= FilmBins; ++ix)
        text += exponentField(d.sliceAt(kind, ix, iz), 11, 4);
      text += end;
    }
  }
  return text;
}

// A run like the shipped one: 1 mm lead, 10 cm water, 30 cm field, FFD 100 cm, 1e6 histories.
inline ResultData plainResult() {
  ResultData d;
  for (std::size_t h = 0; h < d.headers.size(); ++h) {
    d.headers[h] = "Header line " + std::to_string(h + 1);
    d.headers[h].resize(HeaderBytes, ' ');
  }
  d.leadThicknessMm = 1.0;
  d.phantomThicknessCm = 10.0;
  d.fieldSizeCm = 30.0;
  d.ffdCm = 100.0;
  d.histories = 1e6;
  return d;
}

}  // namespace phantomview::testing
