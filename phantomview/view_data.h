// What the pictures, profiles and texts of phantomview are drawn from: the maps as means per
// history with, when the run's companion file is there, their standard errors; the summary
// figures with theirs; and the description of the run (beam, geometry, histories, generator).
//
// Two sources: the result file alone (means only, divided by the histories it records), or the
// result file with its companion file (double-precision means per history of the histories
// actually simulated, standard errors, primary and scattered film maps, the whole spectrum
// header, the generator and seed). A companion file is used only when it belongs to the result
// file: same header, parameters and histories.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "common/companion/companion_data.h"
#include "common/film_region.h"
#include "result_reader.h"

namespace phantomview {

using xray::CellRange;
using xray::FieldCells;
using xray::FieldCellsFor;
namespace companion = phantomrun::companion;

// A map of means per history (keV) with, when known, the standard error of every mean. Cells
// are addressed 1-based as (column, row): film maps (ix, iy), slice maps (ix, iz).
struct CellMap {
  int columns = 0;
  int rows = 0;
  std::vector<double> mean;   // row by row
  std::vector<double> error;  // standard errors in the same order; empty when unknown

  bool hasError() const { return !error.empty(); }
  std::size_t index(int column, int row) const {
    return static_cast<std::size_t>(row - 1) * columns + static_cast<std::size_t>(column - 1);
  }
  double meanAt(int column, int row) const { return mean[index(column, row)]; }
  double errorAt(int column, int row) const { return error[index(column, row)]; }
};

// An estimate with its standard error, as the companion file stores the summary figures.
using companion::Estimate;

// The summary figures over the field at the film plane, split at the lead edge: those of the
// companion file (from the result file alone, all but the film's scatter-to-primary ratios),
// and the scatter fraction scattered / (primary + scattered) = SPR / (1 + SPR) over each half;
// companion file only.
struct SummaryFigures : companion::SummaryFigures {
  Estimate scatterFractionFilmOpen;
  Estimate scatterFractionFilmLead;
};

// How the run was made, as far as the files tell.
struct RunDescription {
  std::string resultName;     // file name of the result file, as given
  std::string companionName;  // file name of the companion file used; empty without one
  // The nine spectrum header lines as UTF-8 (decoded from Shift-JIS for the Japanese edition),
  // trailing blanks removed: whole from the companion file, cut to 30 bytes from the result file.
  std::array<std::string, companion::HeaderLines> header;
  bool headerCut = false;  // true when the lines come from the result file's 30-byte texts
  double leadThicknessMm = 0.0;
  double phantomThicknessCm = 0.0;
  double fieldSizeCm = 0.0;
  double ffdCm = 0.0;
  double historiesRecorded = 0.0;  // as the result file records them (one significant digit)
  std::optional<std::uint64_t> historiesSimulated;  // companion file only
  std::string generator;                            // empty when not known
  std::optional<std::uint64_t> seed;
  std::string programVersion;  // of the phantomrun that made the companion file
  std::string startTime, endTime;
};

// What the film maps and the film means are given per: a film cell of 0.2 x 0.2 cm (as the
// result file scores them) or a square centimetre of film (25 cells' worth).
enum class FilmUnit { PerCell, PerSquareCm };

// The area of a film cell, 0.04 cm^2.
constexpr double FilmCellAreaCm2 = CellWidthCm * CellWidthCm;

// "keV per history per 0.2 x 0.2 cm cell" or "keV per history per cm^2" (as the superscript).
std::string filmUnitText(FilmUnit unit);

struct ViewData {
  RunDescription run;
  FilmUnit filmUnit = FilmUnit::PerCell;
  // The number the sums were divided by: the histories simulated (companion file) or those the
  // result file records.
  double histories = 0.0;
  CellMap film;                                       // everything reaching the film plane
  std::optional<CellMap> filmPrimary, filmScattered;  // companion file only
  CellMap slicePrimary, sliceScattered;
  SummaryFigures summary;

  bool hasUncertainty() const { return film.hasError(); }
};

// The view of a result file alone: means are the sums divided by the recorded histories, no
// errors, no primary and scattered film maps.
ViewData viewOfResult(const ResultData& result, const std::string& resultName);

// Why `companion` does not belong to `result` (another header, other parameters, another number
// of histories, other tallies, maps of the wrong shape), or nothing when it does.
std::optional<std::string> companionMismatch(const ResultData& result,
                                             const companion::CompanionData& companion);

// The view of a result file with its companion file, which must belong to it (see
// companionMismatch): maps, errors and figures from the companion file.
ViewData viewOfCompanion(const ResultData& result, const std::string& resultName,
                         const companion::CompanionData& companion,
                         const std::string& companionName);

// The view with its film maps and film means (and their standard errors) per square centimetre
// of film: each divided by the cell's area. Ratios and the slice maps stay as they are.
ViewData filmPerSquareCm(ViewData view);

// The scatter fraction S / (P + S) from the scatter-to-primary ratio R = S / P with its error:
// F = R / (1 + R), and dF/dR = 1 / (1 + R)^2.
Estimate scatterFractionOf(const Estimate& scatterToPrimary);

}  // namespace phantomview
