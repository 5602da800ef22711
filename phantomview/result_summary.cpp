/*
 * Builds the text summary of a result and its CSV exports: film and slice cell maps, the profile
 * across x, and the depth profiles. summaryText writes the run description and the SummaryFigures
 * of a ViewData as labelled sections. The map exports share mapCsv and the profile exports share
 * profileCsv; both write NaN as an empty field. Row and column coordinates are cell centres with
 * one decimal.
 */
#include "result_summary.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "run_metadata.h"

namespace phantomview {

namespace {

// The third argument is the text formatEstimate is given for an estimate with nothing to divide
// by.
std::string figure(const Estimate& e, int significant) {
  return formatEstimate(e, significant, "n/a (nothing to divide by)");
}

// An unknown value (NaN) is an empty CSV field.
std::string csvNumber(double value) {
  // value == value is false only for NaN; infinities are still formatted.
  return value == value ? formatNumber(value) : std::string();
}

std::string mapCsv(const char* corner, const CellMap& map, MapValues values,
                   const std::vector<std::string>& comment) {
  // The output is the comment lines, a line saying which values follow, and a header row of x cell
  // centres after the corner label. Then each row follows, led by its own cell centre.
  std::string csv = csvComment(comment);
  csv += values == MapValues::Mean ? "# means per history\n" : "# standard errors of the means\n";
  csv += corner;
  for (int ix = 1; ix <= map.columns; ++ix)
    csv += "," + formatFixed(cellCentreCm(ix), 1);
  csv += "\n";
  for (int row = 1; row <= map.rows; ++row) {
    // The row label comes from cellCentreCm like the x labels, whether the rows are y (film) or
    // depth z (slice).
    csv += formatFixed(cellCentreCm(row), 1);
    for (int ix = 1; ix <= map.columns; ++ix) {
      csv +=
          "," + csvNumber(values == MapValues::Mean ? map.meanAt(ix, row) : map.errorAt(ix, row));
    }
    csv += "\n";
  }
  return csv;
}

// Columns of a profile CSV: a name and the profile, whose errors (if any) follow all values.
struct Column {
  const char* name;
  const Profile* profile;
};

// Error columns follow all the value columns, and only for profiles that have errors. Header and
// rows use the same test, so they line up. Each profile must hold at least `points` values, and
// errors where it has any.
std::string profileCsv(const char* coordinate, std::size_t points,
                       const std::vector<Column>& columns, const std::string& comment) {
  std::string csv = comment + coordinate;
  for (const Column& c : columns)
    csv += std::string(",") + c.name;
  for (const Column& c : columns) {
    if (c.profile->hasError())
      csv += std::string(",") + c.name + "_error";
  }
  csv += "\n";
  for (std::size_t i = 0; i < points; ++i) {
    csv += formatFixed(cellCentreCm(static_cast<int>(i) + 1), 1);
    for (const Column& c : columns)
      csv += "," + csvNumber(c.profile->value[i]);
    for (const Column& c : columns) {
      if (c.profile->hasError())
        csv += "," + csvNumber(c.profile->error[i]);
    }
    csv += "\n";
  }
  return csv;
}

}  // namespace

std::string scoredDepthText(double phantomThicknessCm) {
  const double scoredCm = DepthBins * CellWidthCm;
  // Uses the 20 cm the header gives as the scored depth: a 25 cm phantom reads "depth 0 to 20.0 cm
  // only", while an 18 cm one reads "depth 0 to 18.0 cm (the whole phantom)". The 1e-9 slack keeps
  // a phantom exactly as thick as the scored depth in the second case.
  if (phantomThicknessCm > scoredCm + 1e-9) {
    return "depth 0 to " + formatFixed(scoredCm, 1) + " cm only (the phantom is " +
           formatFixed(phantomThicknessCm, 1) + " cm thick; deeper deposits are not scored)";
  }
  return "depth 0 to " + formatFixed(phantomThicknessCm, 1) + " cm (the whole phantom)";
}

std::string summaryText(const ViewData& view, const std::string& resultPath) {
  const RunDescription& run = view.run;
  const SummaryFigures& f = view.summary;
  const FieldCells& cells = f.cells;
  // The sections follow in order: source files, spectrum header, run parameters, film-plane means,
  // film SPR and fraction, central slice.
  std::string text = "Result file " + resultPath;
  if (!run.companionName.empty())
    text += " with its companion file " + run.companionName;
  text += "\n\nSpectrum header";
  text += run.headerCut ? " (as cut to 30 bytes in the result file)\n" : "\n";
  for (const std::string& header : run.header)
    text += "  " + header + "\n";
  text += "\nRun parameters\n";
  text += "  Lead thickness      " + formatFixed(run.leadThicknessMm, 3) + " mm\n";
  text += "  Phantom thickness   " + formatFixed(run.phantomThicknessCm, 1) + " cm\n";
  text += "  Field size          " + formatFixed(run.fieldSizeCm, 1) + " cm\n";
  text += "  FFD                 " + formatFixed(run.ffdCm, 1) + " cm\n";
  text += "  Histories           " + formatNumber(run.historiesRecorded);
  // The simulated count is shown only when the run description records it, next to the recorded
  // (requested) count.
  if (run.historiesSimulated)
    text += " requested, " + std::to_string(*run.historiesSimulated) + " simulated";
  text += "\n";
  if (!run.generator.empty()) {
    text += "  Generator           " + run.generator +
            (run.seed ? ", seed " + std::to_string(*run.seed) : std::string()) + "\n";
  }
  // The per-history note appears only for a view with uncertainties.
  if (view.hasUncertainty()) {
    text += "\nFigures are means per history over the " + formatNumber(view.histories, 12) +
            " histories simulated, with their standard errors (1 sigma).\n";
  }
  text += "\nFilm plane: mean signal in " +
          std::string(view.filmUnit == FilmUnit::PerSquareCm
                          ? "keV per history per cm\u00b2"
                          : "keV per history per 0.2 cm x 0.2 cm cell") +
          ",\n";
  text += "over the field at the film plane (y " + cellRangeText(cells.y) + ")\n";
  text +=
      "  open half  (x " + cellRangeText(cells.openX) + ")  " + figure(f.meanFilmOpen, 5) + "\n";
  text +=
      "  under lead (x " + cellRangeText(cells.leadX) + ")  " + figure(f.meanFilmLead, 5) + "\n";
  text += "  lead / open ratio   " + figure(f.leadToOpen, 4) + "\n";
  text += "\nFilm plane: scattered / primary energy (SPR) and scatter fraction\n";
  text += "scattered / (primary + scattered), over each half of the field\n";
  // Film SPR and fraction figures exist only when the film signal is split; otherwise the text
  // says where the split can be found.
  if (view.filmPrimary) {
    text += "  open half           SPR " + figure(f.scatterToPrimaryFilmOpen, 4) + "   fraction " +
            figure(f.scatterFractionFilmOpen, 4) + "\n";
    text += "  under lead          SPR " + figure(f.scatterToPrimaryFilmLead, 4) + "   fraction " +
            figure(f.scatterFractionFilmLead, 4) + "\n";
  } else {
    text +=
        "  not known: the result file does not split the film signal; its companion file\n"
        "  (written by phantomrun beside it, same name with .h5) does\n";
  }
  text += "\nCentral slice (y 19.75 to 20.25 cm): scattered / primary deposition,\n";
  text +=
      "summed over " + scoredDepthText(run.phantomThicknessCm) + " across each half of the field\n";
  text += "  open half           " + figure(f.scatterToPrimarySliceOpen, 4) + "\n";
  text += "  under lead          " + figure(f.scatterToPrimarySliceLead, 4) + "\n";
  return text;
}

std::string filmMapCsv(const CellMap& map, MapValues values,
                       const std::vector<std::string>& comment) {
  return mapCsv("y_cm/x_cm", map, values, comment);
}

std::string sliceMapCsv(const CellMap& map, MapValues values,
                        const std::vector<std::string>& comment) {
  return mapCsv("z_cm/x_cm", map, values, comment);
}

std::string profileAcrossXCsv(const ViewProfiles& p, const std::vector<std::string>& comment) {
  // The film column's name carries the unit, per cm² or per cell.
  std::vector<Column> columns = {{p.filmUnit == FilmUnit::PerSquareCm
                                      ? "film_keV_per_history_per_cm2"
                                      : "film_keV_per_history",
                                  &p.film}};
  // The four split columns assume that filmScattered, scatterToPrimary and scatterFraction are set
  // whenever filmPrimary is.
  if (p.filmPrimary) {
    columns.push_back({"primary", &*p.filmPrimary});
    columns.push_back({"scattered", &*p.filmScattered});
    columns.push_back({"scatter_to_primary", &*p.scatterToPrimary});
    columns.push_back({"scatter_fraction", &*p.scatterFraction});
  }
  const std::string band = "# film rows y " + cellRangeText(p.filmRows) +
                           " averaged per x; errors are standard errors (1 sigma)\n";
  // The row count comes from the film profile, so each added column needs at least that many
  // points.
  return profileCsv("x_cm", p.film.value.size(), columns, csvComment(comment) + band);
}

std::string depthProfilesCsv(const ViewProfiles& p, const std::vector<std::string>& comment) {
  const std::vector<Column> columns = {
      {"primary_open", &p.primaryOpen},     {"scattered_open", &p.scatteredOpen},
      {"total_open", &p.totalOpen},         {"primary_lead", &p.primaryLead},
      {"scattered_lead", &p.scatteredLead}, {"total_lead", &p.totalLead}};
  std::string band = "# slice columns averaged per depth: open side x " +
                     cellRangeText(p.bands.open) + ", lead side x " + cellRangeText(p.bands.lead) +
                     "\n";
  // The note on errors is added only when the open-side primary profile has errors.
  if (p.primaryOpen.hasError()) {
    band +=
        "# errors: standard errors (1 sigma) of the band means, neglecting the correlation "
        "of the cells one photon deposits in\n";
  }
  // The row count comes from primaryOpen; the other five profiles must be at least as long.
  return profileCsv("z_cm", p.primaryOpen.value.size(), columns, csvComment(comment) + band);
}

}  // namespace phantomview
