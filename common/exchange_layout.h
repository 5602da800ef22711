// The layout of B_FLUEN.dat, the spectrum exchange file: the spectrum calculator writes it, the
// simulator reads it, and both take its lines and columns from here.
//
//   lines 1-9      the header: the irradiation conditions as texts (rectification, tube voltage,
//                  target angle, inherent filtration, the aluminium and copper filters, the three
//                  optional filters), in the writing edition's language and encoding
//   lines 10-309   one line per energy bin i = 1..300 of the energy grid: the bin's energy in keV
//                  in columns 1-6 ("0150.0"), then its relative photon number N[i] / sum N in
//                  columns 7-15 ("  0.01234")
//   line 310       unlabelled: the largest N[i] / sum N times 1000, as a plain decimal number
//
// Every line ends with CR LF.
#pragma once

#include <string_view>

#include "common/energy_grid.h"

namespace common::exchange_layout {

inline constexpr const char* kFileName = "B_FLUEN.dat";
inline constexpr std::string_view kLineEnd = "\r\n";

inline constexpr int kHeaderLines = 9;
inline constexpr int kBinLines = kEnergyBins;
inline constexpr int kFirstBinLine = kHeaderLines + 1;
inline constexpr int kPeakLine = kHeaderLines + kBinLines + 1;
inline constexpr int kLines = kPeakLine;

// A number in fixed columns of a bin line, written by a pattern whose characters are the
// columns: "0" a digit always shown, "." the decimal point, a blank a blank. Its width is the
// pattern's length and its decimals the digits after the point.
struct NumberColumns {
  std::string_view Pattern;
  int FirstColumn;  // counted from 1

  constexpr int Width() const { return static_cast<int>(Pattern.size()); }
  constexpr int Decimals() const {
    const auto point = Pattern.find('.');
    return point == std::string_view::npos ? 0 : static_cast<int>(Pattern.size() - point - 1);
  }
};

// The bin's energy, keV: 150 keV fits with a digit to spare.
inline constexpr NumberColumns kEnergyColumns{"0000.0", 1};
// The relative photon number, at most 1: five decimals resolve a bin that holds 1e-5 of the
// photons, far below what a plotted spectrum shows.
inline constexpr NumberColumns kValueColumns{"  0.00000", 7};

static_assert(kValueColumns.FirstColumn == kEnergyColumns.FirstColumn + kEnergyColumns.Width(),
              "the value follows the energy without a gap");
static_assert(kLines == 310);

}  // namespace common::exchange_layout
