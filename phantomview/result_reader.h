// Reader of the result file that `phantomrun` writes at the end of a run: the spectrum's nine
// header texts, the five run parameters and the three tallies (the film-plane map and the two
// slice maps of primary and scattered deposition) as fixed-width number fields.
//
// The reader checks the whole layout, so that a file of another kind, a truncated file or one
// edited by hand is refused with the number of the first line that breaks it instead of being
// drawn as a plausible but wrong picture.
#pragma once

#include <array>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/film_region.h"
#include "common/result_layout.h"

namespace phantomview {

// The film's cells and the field's place, as the simulator scores them (common/film_region.h),
// and the file's lines (common/result_layout.h).
constexpr int FilmBins = common::result_layout::kFilmCells;    // 40 cm across at 5 bins per cm
constexpr int DepthBins = common::result_layout::kDepthCells;  // 20 cm deep at 5 bins per cm
constexpr double CellWidthCm = xray::film_region::kCellWidthCm;
constexpr double PhantomWidthCm = xray::film_region::kPhantomWidthCm;
// The field is centred on the phantom; the lead sheet covers the half with x >= 20 cm.
constexpr double FieldCentreCm = xray::film_region::kFieldCentreCm;
constexpr double LeadEdgeCm = xray::film_region::kLeadEdgeCm;

constexpr int HeaderLineCount = common::result_layout::kHeaderLines;
constexpr int HeaderBytes = common::result_layout::kHeaderBytes;
constexpr int ResultLineCount = common::result_layout::kLines;

constexpr int PrimaryKind = 1;    // deposited by photons that had not scattered yet
constexpr int ScatteredKind = 2;  // deposited by photons that had scattered at least once

// The contents of one result file. Tally values are the raw sums of energy (keV) times weight,
// as written; divide by `histories` for keV per history.
struct ResultData {
  std::array<std::string, HeaderLineCount> headers;  // 30 bytes each, byte for byte
  double leadThicknessMm = 0.0;
  double phantomThicknessCm = 0.0;
  double fieldSizeCm = 0.0;
  double ffdCm = 0.0;
  double histories = 0.0;
  std::vector<double> film = std::vector<double>(FilmBins * FilmBins);
  std::vector<double> primary = std::vector<double>(FilmBins * DepthBins);
  std::vector<double> scattered = std::vector<double>(FilmBins * DepthBins);

  // Film cell [ix][iy], ix and iy = 1..200 (x from 0.2(ix-1) to 0.2 ix cm, y likewise).
  double& filmAt(int ix, int iy) { return film[(iy - 1) * FilmBins + (ix - 1)]; }
  double filmAt(int ix, int iy) const { return film[(iy - 1) * FilmBins + (ix - 1)]; }
  // Slice cell [kind][ix][iz], iz = 1..100 (depth from 0.2(iz-1) to 0.2 iz cm).
  double& sliceAt(int kind, int ix, int iz) {
    return (kind == PrimaryKind ? primary : scattered)[(iz - 1) * FilmBins + (ix - 1)];
  }
  double sliceAt(int kind, int ix, int iz) const {
    return (kind == PrimaryKind ? primary : scattered)[(iz - 1) * FilmBins + (ix - 1)];
  }
};

// A text that is not a result file; `line` is the 1-based number of the first offending line.
class ResultFormatError : public std::runtime_error {
 public:
  ResultFormatError(int line, const std::string& problem);
  int line() const { return line_; }

 private:
  int line_;
};

// Parses the whole text of a result file. Lines may end with CR LF (as written) or with a bare
// LF (after a copy through a tool that converts line ends). Throws ResultFormatError.
ResultData parseResultText(std::string_view text);

// Reads and parses a file; throws std::runtime_error whose message names the file and, for a
// layout fault, the line.
ResultData readResultFile(const std::string& path);

}  // namespace phantomview
