// The layout of the result file that phantomrun writes at the end of a run and phantomview
// reads: both take its lines, fields and texts from here.
//
//   lines 1-9        the spectrum's nine header texts from B_FLUEN.dat, 30 bytes each
//   lines 10-14      the run parameters: a fixed text, a number field, a unit
//                    (" Pb thickness = 2.000 mm", " History = .1E+07 photons")
//   lines 15-2014    the film map: for each row iy = 1..200, ten lines of 20 cells ix
//   lines 2015-2114  the slice map of the primary photons: one line of 200 cells ix per depth iz
//   lines 2115-2214  the same for the scattered photons
//
// A number field is right-aligned. A fixed field has its decimals and no digit before the point
// when the integer part is 0 ("  .100"); an exponent field is a mantissa from .1 to below 1, "E",
// a sign and two digits ("  .1235E+04"). Every cell is an exponent field of 11 characters with
// four mantissa digits. A value too wide for its field is written as asterisks. Every line ends
// with CR LF.
#pragma once

#include <array>
#include <string_view>

#include "common/film_region.h"

namespace common::result_layout {

inline constexpr std::string_view kLineEnd = "\r\n";

inline constexpr int kHeaderLines = 9;
// Each header text is cut or padded to 30 bytes, the width the simulator keeps of a text line.
inline constexpr int kHeaderBytes = 30;

// A run parameter's line: prefix, number field, suffix.
struct ParameterLine {
  std::string_view Prefix;
  int Width;
  int Digits;     // decimals of a fixed field, mantissa digits of an exponent field
  bool Exponent;  // an exponent field rather than a fixed one
  std::string_view Suffix;
};

// In the order of the lines: lead thickness (mm), phantom thickness (cm), field size (cm), focus-
// to-film distance (cm), number of histories.
inline constexpr int kParameterCount = 5;
inline constexpr std::array<ParameterLine, kParameterCount> kParameterLines = {{
    {" Pb thickness = ", 6, 3, false, " mm"},
    {" Phantom thickness = ", 5, 1, false, " cm"},
    {" Field size = ", 5, 1, false, " cm"},
    {" FFD = ", 5, 1, false, " cm"},
    {" History = ", 8, 1, true, " photons"},
}};

// The maps: 200 film cells across in x and y (40 cm at 5 per cm), 100 depth cells (20 cm).
inline constexpr int kFilmCells = xray::film_region::kCells;
inline constexpr int kDepthCells = xray::film_region::kDepthCells;
inline constexpr int kFilmCellsPerLine = 20;
inline constexpr int kFilmLinesPerRow = kFilmCells / kFilmCellsPerLine;
inline constexpr int kCellWidth = 11;
inline constexpr int kCellMantissaDigits = 4;

inline constexpr int kFirstParameterLine = kHeaderLines + 1;
inline constexpr int kFirstFilmLine = kFirstParameterLine + kParameterCount;
inline constexpr int kFirstPrimaryLine = kFirstFilmLine + kFilmCells * kFilmLinesPerRow;
inline constexpr int kFirstScatteredLine = kFirstPrimaryLine + kDepthCells;
inline constexpr int kLines = kFirstScatteredLine + kDepthCells - 1;

static_assert(kFilmCells % kFilmCellsPerLine == 0);
static_assert(kFirstFilmLine == 15 && kFirstPrimaryLine == 2015 && kFirstScatteredLine == 2115 &&
              kLines == 2214);

}  // namespace common::result_layout
