// Figures and profiles drawn from a result: everything is expressed in keV per history, the raw
// sums of the file divided by its number of histories.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/film_region.h"
#include "result_reader.h"

namespace phantomview {

// The cells of the radiation field at the film plane, split at the lead edge x = 20 cm: the
// definition the simulator's summary figures use too.
using xray::CellRange;
using xray::FieldCells;
using xray::fieldCells;

// The figures of the printed summary; a figure whose cells hold nothing to divide by is empty.
struct SummaryFigures {
  std::optional<double> meanFilmOpen;  // keV per history per film cell, open half of the field
  std::optional<double> meanFilmLead;  // the same under the lead
  std::optional<double> leadToOpen;    // meanFilmLead / meanFilmOpen
  // Scattered over primary deposition in the central slice, summed over all depths across the
  // open and the lead half of the field.
  std::optional<double> scatterToPrimaryOpen;
  std::optional<double> scatterToPrimaryLead;
};

SummaryFigures summaryFigures(const ResultData& data);

// The film signal across x through the field centre y = 20 cm: for each ix the mean of the two
// rows that meet at y = 20 cm (iy = 100 and 101), in keV per history per cell.
std::vector<double> filmProfileAcrossX(const ResultData& data);

// Depth profiles (iz = 1..100) of the slice deposition next to the central axis, where the lead
// edge lies: the mean over a band of columns on the open side and one on the lead side.
struct DepthProfiles {
  CellRange openBand, leadBand;
  std::vector<double> primaryOpen, scatteredOpen, totalOpen;
  std::vector<double> primaryLead, scatteredLead, totalLead;
};

DepthProfiles centralDepthProfiles(const ResultData& data);

// Cell centre of index i (1-based) in cm.
inline double cellCentreCm(int i) {
  return CellWidthCm * (i - 0.5);
}

// The summary as printed and as written to <name>-summary.txt.
std::string summaryText(const ResultData& data, const std::string& resultPath);

// CSV texts (LF line ends, "." decimal point), values in keV per history.
std::string filmMapCsv(const ResultData& data);
std::string sliceMapCsv(const ResultData& data, int kind);
std::string profileAcrossXCsv(const ResultData& data);
std::string depthProfilesCsv(const ResultData& data);

// A number in C-locale notation with `significant` digits, shortest of fixed and exponent form.
std::string formatNumber(double value, int significant = 6);

}  // namespace phantomview
