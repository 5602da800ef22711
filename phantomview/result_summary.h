// The texts phantomview writes: the summary (printed and written to <name>-summary.txt) and the
// CSV files of the maps and profiles. Everything is in keV per history; every text is UTF-8.
#pragma once

#include <string>
#include <vector>

#include "band_profiles.h"
#include "number_text.h"
#include "view_data.h"

namespace phantomview {

// Cell centre of index i (1-based) in cm.
inline double cellCentreCm(int i) {
  return CellWidthCm * (i - 0.5);
}

// The summary: the run, its parameters and the summary figures with their standard errors.
std::string summaryText(const ViewData& view, const std::string& resultPath);

// The depths a slice figure sums over: the whole phantom, or the scored 20 cm of a thicker one,
// e.g. "depth 0 to 20.0 cm only (the phantom is 25.0 cm thick; deeper deposits are not scored)".
std::string scoredDepthText(double phantomThicknessCm);

// Which numbers of a map a CSV file holds.
enum class MapValues { Mean, StandardError };

// CSV texts (LF line ends, "." decimal point), values in keV per history, headed by `comment`
// as "# " lines. Maps have x across and y (film) or depth (slice) down, one row per cell row;
// an unknown value (no signal to divide by) is an empty field.
std::string filmMapCsv(const CellMap& map, MapValues values,
                       const std::vector<std::string>& comment);
std::string sliceMapCsv(const CellMap& map, MapValues values,
                        const std::vector<std::string>& comment);
std::string profileAcrossXCsv(const ViewProfiles& profiles,
                              const std::vector<std::string>& comment);
std::string depthProfilesCsv(const ViewProfiles& profiles, const std::vector<std::string>& comment);

}  // namespace phantomview
