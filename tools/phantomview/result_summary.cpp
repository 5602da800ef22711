/*
 * Turns a result's raw film and slice sums into the printed summary, the cross-field and depth
 * profiles, and CSV tables, each value divided by the number of histories. summaryFigures and
 * centralDepthProfiles both start from fieldCells, which splits the field at the lead edge into
 * open and lead columns plus a row range; summaryText and the CSV writers call them. Numbers go
 * through std::to_chars, so the decimal point is '.' whatever the global locale. Empty cell ranges
 * and non-positive denominators give empty optionals or all-zero profiles.
 */
#include "result_summary.h"

#include <algorithm>
#include <charconv>

namespace phantomview {

namespace {

// Width of the bands beside the central axis that the depth profiles average: 10 columns of
// 0.2 cm calm the statistical noise of single columns while staying in the flat middle of the
// field, away from its outer edges.
constexpr double CentralBandCm = 2.0;

// to_chars fixed with the given decimals, e.g. 5 with 1 gives "5.0"; result.ptr marks the end of
// the written characters.
std::string formatFixed(double value, int decimals) {
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  return std::string(buffer, result.ptr);
}

// An empty figure prints as text instead of a number, so summaryText never shows inf or nan for a
// missing ratio.
std::string figure(const std::optional<double>& value, int significant) {
  return value ? formatNumber(*value, significant) : "n/a (nothing to divide by)";
}

// Left edge of cell first to right edge of cell last, in cm.
std::string rangeText(const CellRange& range) {
  // Example: cells 26..100 give 0.2 * 25 = 5.0 to 0.2 * 100 = 20.0 cm.
  if (range.count() == 0)
    return "no cells";
  return formatFixed(CellWidthCm * (range.first - 1), 1) + " to " +
         formatFixed(CellWidthCm * range.last, 1) + " cm";
}

// The negated comparison also rejects negative and NaN denominators, not only zero.
std::optional<double> ratio(double numerator, double denominator) {
  if (!(denominator > 0.0))
    return std::nullopt;
  return numerator / denominator;
}

// Raw sums, not divided by histories: they only feed ratios, where the histories cancel. An empty
// range (first > last) skips the inner loop and returns 0.
double sliceSum(const ResultData& data, int kind, const CellRange& xs) {
  double sum = 0.0;
  for (int iz = 1; iz <= DepthBins; ++iz) {
    for (int ix = xs.first; ix <= xs.last; ++ix)
      sum += data.sliceAt(kind, ix, iz);
  }
  return sum;
}

// Mean per cell and per history; e.g. 75 x 150 open cells all holding 2000 with 1000 histories
// give 2.0. An empty range in either direction yields no value.
std::optional<double> meanFilm(const ResultData& data, const CellRange& xs, const CellRange& ys) {
  if (xs.count() == 0 || ys.count() == 0)
    return std::nullopt;
  double sum = 0.0;
  for (int iy = ys.first; iy <= ys.last; ++iy) {
    for (int ix = xs.first; ix <= xs.last; ++ix)
      sum += data.filmAt(ix, iy);
  }
  return sum / (static_cast<double>(xs.count()) * ys.count()) / data.histories;
}

// Mean over the columns of a band, per depth bin, in keV per history.
std::vector<double> bandProfile(const ResultData& data, int kind, const CellRange& band) {
  // Stays DepthBins long and zero-filled for an empty band, so added and the CSV rows still find
  // an entry for each depth.
  std::vector<double> profile(DepthBins, 0.0);
  if (band.count() == 0)
    return profile;
  for (int iz = 1; iz <= DepthBins; ++iz) {
    double sum = 0.0;
    for (int ix = band.first; ix <= band.last; ++ix)
      sum += data.sliceAt(kind, ix, iz);
    profile[iz - 1] = sum / band.count() / data.histories;
  }
  return profile;
}

// Both inputs come from bandProfile and share one length.
std::vector<double> added(const std::vector<double>& a, const std::vector<double>& b) {
  std::vector<double> sum(a.size());
  for (std::size_t i = 0; i < a.size(); ++i)
    sum[i] = a[i] + b[i];
  return sum;
}

// First line: the corner label and the x cell centres; then one line per row index from 1 upward,
// starting with that row's centre. So y or depth ascends down the file, each value taken as
// valueAt(ix, row).
std::string mapCsv(const char* corner, int rows, int columns, auto valueAt) {
  std::string csv = corner;
  for (int ix = 1; ix <= columns; ++ix)
    csv += "," + formatFixed(cellCentreCm(ix), 1);
  csv += "\n";
  for (int row = 1; row <= rows; ++row) {
    csv += formatFixed(cellCentreCm(row), 1);
    for (int ix = 1; ix <= columns; ++ix)
      csv += "," + formatNumber(valueAt(ix, row));
    csv += "\n";
  }
  return csv;
}

}  // namespace

// General format trims trailing zeros as %g does, e.g. 1000 prints "1000" and 0.25 prints "0.25".
std::string formatNumber(double value, int significant) {
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, significant);
  return std::string(buffer, result.ptr);
}

// leadToOpen needs both means; ratio leaves it empty again when the open mean is not positive.
SummaryFigures summaryFigures(const ResultData& data) {
  const FieldCells cells = fieldCells(data.fieldSizeCm);
  SummaryFigures figures;
  figures.meanFilmOpen = meanFilm(data, cells.openX, cells.y);
  figures.meanFilmLead = meanFilm(data, cells.leadX, cells.y);
  if (figures.meanFilmOpen && figures.meanFilmLead)
    figures.leadToOpen = ratio(*figures.meanFilmLead, *figures.meanFilmOpen);
  figures.scatterToPrimaryOpen =
      ratio(sliceSum(data, ScatteredKind, cells.openX), sliceSum(data, PrimaryKind, cells.openX));
  figures.scatterToPrimaryLead =
      ratio(sliceSum(data, ScatteredKind, cells.leadX), sliceSum(data, PrimaryKind, cells.leadX));
  return figures;
}

std::vector<double> filmProfileAcrossX(const ResultData& data) {
  constexpr int rowBelowCentre = FilmBins / 2;  // y 19.8..20.0 cm
  std::vector<double> profile(FilmBins);
  // Covers all FilmBins columns, outside the field as well.
  for (int ix = 1; ix <= FilmBins; ++ix) {
    profile[ix - 1] = (data.filmAt(ix, rowBelowCentre) + data.filmAt(ix, rowBelowCentre + 1)) *
                      0.5 / data.histories;
  }
  return profile;
}

DepthProfiles centralDepthProfiles(const ResultData& data) {
  const FieldCells cells = fieldCells(data.fieldSizeCm);
  // 2.0 / 0.2 + 0.5 = 10.5 truncates to 10; the added half rounds, so a quotient of 9.999... still
  // gives 10 columns.
  const int bandColumns = static_cast<int>(CentralBandCm / CellWidthCm + 0.5);
  constexpr int lastOpenColumn = FilmBins / 2;  // x 19.8..20.0 cm
  DepthProfiles p;
  // Normally columns 91..100; a narrow field clips the start, e.g. a 0.4 cm field whose open cells
  // are 100..100 gives the band 100..100.
  if (cells.openX.count() > 0) {
    p.openBand = {std::max(cells.openX.first, lastOpenColumn - bandColumns + 1), lastOpenColumn};
  }
  // Normally 101..110, cut at the last lead column of a narrow field.
  if (cells.leadX.count() > 0) {
    p.leadBand = {lastOpenColumn + 1, std::min(cells.leadX.last, lastOpenColumn + bandColumns)};
  }
  p.primaryOpen = bandProfile(data, PrimaryKind, p.openBand);
  p.scatteredOpen = bandProfile(data, ScatteredKind, p.openBand);
  p.totalOpen = added(p.primaryOpen, p.scatteredOpen);
  p.primaryLead = bandProfile(data, PrimaryKind, p.leadBand);
  p.scatteredLead = bandProfile(data, ScatteredKind, p.leadBand);
  p.totalLead = added(p.primaryLead, p.scatteredLead);
  return p;
}

std::string summaryText(const ResultData& data, const std::string& resultPath) {
  const FieldCells cells = fieldCells(data.fieldSizeCm);
  const SummaryFigures f = summaryFigures(data);
  std::string text = "Result file " + resultPath + "\n\nSpectrum header\n";
  for (const std::string& header : data.headers) {
    // npos means the header is empty or all spaces, which prints as an empty indented line.
    const std::size_t end = header.find_last_not_of(' ');
    text += "  " + (end == std::string::npos ? std::string() : header.substr(0, end + 1)) + "\n";
  }
  text += "\nRun parameters\n";
  text += "  Lead thickness      " + formatFixed(data.leadThicknessMm, 3) + " mm\n";
  text += "  Phantom thickness   " + formatFixed(data.phantomThicknessCm, 1) + " cm\n";
  text += "  Field size          " + formatFixed(data.fieldSizeCm, 1) + " cm\n";
  text += "  FFD                 " + formatFixed(data.ffdCm, 1) + " cm\n";
  text += "  Histories           " + formatNumber(data.histories) + "\n";
  text += "\nFilm plane: mean signal in keV per history per 0.2 cm x 0.2 cm cell,\n";
  text += "over the field at the film plane (y " + rangeText(cells.y) + ")\n";
  text += "  open half  (x " + rangeText(cells.openX) + ")  " + figure(f.meanFilmOpen, 5) + "\n";
  text += "  under lead (x " + rangeText(cells.leadX) + ")  " + figure(f.meanFilmLead, 5) + "\n";
  text += "  lead / open ratio   " + figure(f.leadToOpen, 4) + "\n";
  text += "\nCentral slice (y 19.75 to 20.25 cm): scattered / primary deposition,\n";
  text += "summed over all depths across each half of the field\n";
  text += "  open half           " + figure(f.scatterToPrimaryOpen, 4) + "\n";
  text += "  under lead          " + figure(f.scatterToPrimaryLead, 4) + "\n";
  return text;
}

// Row iy = 1 comes first, so the CSV runs y downward, opposite to the picture.
std::string filmMapCsv(const ResultData& data) {
  return mapCsv("y_cm/x_cm", FilmBins, FilmBins,
                [&](int ix, int iy) { return data.filmAt(ix, iy) / data.histories; });
}

std::string sliceMapCsv(const ResultData& data, int kind) {
  return mapCsv("z_cm/x_cm", DepthBins, FilmBins,
                [&](int ix, int iz) { return data.sliceAt(kind, ix, iz) / data.histories; });
}

std::string profileAcrossXCsv(const ResultData& data) {
  const std::vector<double> profile = filmProfileAcrossX(data);
  std::string csv = "x_cm,film_keV_per_history\n";
  for (int ix = 1; ix <= FilmBins; ++ix)
    csv += formatFixed(cellCentreCm(ix), 1) + "," + formatNumber(profile[ix - 1]) + "\n";
  return csv;
}

std::string depthProfilesCsv(const ResultData& data) {
  const DepthProfiles p = centralDepthProfiles(data);
  std::string csv =
      "z_cm,primary_open,scattered_open,total_open,primary_lead,scattered_lead,total_lead\n";
  for (int iz = 1; iz <= DepthBins; ++iz) {
    const std::size_t i = static_cast<std::size_t>(iz - 1);
    csv += formatFixed(cellCentreCm(iz), 1);
    // This order must match the header columns above.
    for (const auto* column : {&p.primaryOpen, &p.scatteredOpen, &p.totalOpen, &p.primaryLead,
                               &p.scatteredLead, &p.totalLead})
      csv += "," + formatNumber((*column)[i]);
    csv += "\n";
  }
  return csv;
}

}  // namespace phantomview
