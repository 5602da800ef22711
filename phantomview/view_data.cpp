/*
 * Builds the ViewData phantomview shows, either from a result file alone or from a result file
 * together with its companion file. viewOfResult divides the result's tallies by the history count
 * and computes the summary figures from the film and slice sums. viewOfCompanion starts from that
 * view, then replaces the header, run details, maps and figures with the companion's values. It
 * does not check whether the two files belong together; companionMismatch does that, comparing map
 * shapes, header lines, printed parameters, history counts and map totals, and it returns the
 * first difference it finds. filmPerSquareCm converts film values from per cell to per square
 * centimetre.
 */
#include "view_data.h"

#include <cmath>

#include "common/text_encoding.h"
#include "result_summary.h"

namespace phantomview {

namespace {

// Half a unit of the last printed digit of the run parameters in the result file: the lead
// thickness has three decimals, the other lengths one. A value from the companion file that
// lies farther from the printed one than this (plus a little for the single-precision values
// both were made from) belongs to another run.
constexpr double LeadPrintedHalfUnitMm = 0.5e-3;
// Half of the 0.1 cm printed unit. For example, a companion field of 30.04 cm lies 0.04 from the
// printed 30.0 and passes, while 30.1 does not.
constexpr double LengthPrintedHalfUnitCm = 0.05;
// Covers the single-precision rounding of the printed values, so that a difference of exactly half
// a unit still passes.
constexpr double PrintedSlack = 1e-6;

// The film and slice tallies of the result file are sums kept in single precision and printed
// with four digits; the companion file's are double-precision sums of the same histories. Their
// totals over a whole map agree far better than this unless the files come from different runs.
constexpr double TallyTotalTolerance = 0.01;

// Result maps carry means per history and no errors. For example, a cell sum of 500 keV over 1e6
// histories gives 5e-4.
CellMap mapOfResult(const std::vector<double>& sums, int rows, double histories) {
  CellMap map{FilmBins, rows, std::vector<double>(sums.size()), {}};
  for (std::size_t i = 0; i < sums.size(); ++i)
    map.mean[i] = sums[i] / histories;
  return map;
}

// Companion values are already means per history and are copied unchanged, together with their
// errors.
CellMap mapOfCompanion(const companion::Map& mean, const companion::Map& error) {
  return {mean.columns, mean.rows, mean.values, error.values};
}

// Header bytes are decoded for display, then blanks, CR, LF and tabs are trimmed from the end
// only. A line of nothing but blanks becomes empty.
std::string trimmedDisplayText(const std::string& bytes) {
  std::string text = common::DecodeForDisplay(bytes);
  const std::size_t end = text.find_last_not_of(" \r\n\t");
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

double mapTotal(const std::vector<double>& values) {
  double total = 0.0;
  for (double v : values)
    total += v;
  return total;
}

// An empty string means the map has the expected shape. Checking the value count as well catches a
// map whose stated rows and columns are right but whose data is short.
std::string shapeProblem(const companion::Map& map, int rows, const char* name) {
  if (map.rows != rows || map.columns != FilmBins ||
      map.values.size() != static_cast<std::size_t>(rows) * FilmBins) {
    return std::string("its map ") + name + " has " + std::to_string(map.rows) + " x " +
           std::to_string(map.columns) + " cells (" + std::to_string(map.values.size()) +
           " values), not " + std::to_string(rows) + " x " + std::to_string(FilmBins);
  }
  return {};
}

// The figures a result file alone gives: means of the field halves and ratios of the sums.
SummaryFigures figuresOfResult(const ResultData& result) {
  SummaryFigures f;
  // The open and lead regions are the field cells derived from the printed field size. The same
  // ranges are used for both the film means and the slice sums.
  f.cells = FieldCellsFor(result.fieldSizeCm);
  const auto meanOver = [&](const CellRange& xs) {
    Estimate e;
    // An empty region returns a default Estimate rather than dividing by zero.
    if (xs.Count() == 0 || f.cells.y.Count() == 0)
      return e;
    double sum = 0.0;
    for (int iy = f.cells.y.first; iy <= f.cells.y.last; ++iy) {
      for (int ix = xs.first; ix <= xs.last; ++ix)
        sum += result.filmAt(ix, iy);
    }
    // Mean per cell per history. For example, 10 x 20 cells summing to 2e6 keV over 1e6 histories
    // gives 0.01.
    e.value = sum / (static_cast<double>(xs.Count()) * f.cells.y.Count()) / result.histories;
    return e;
  };
  // A zero or negative denominator leaves the default Estimate. The result file gives no
  // uncertainties, so none of these figures has an error set.
  const auto ratio = [](double numerator, double denominator) {
    Estimate e;
    if (denominator > 0.0)
      e.value = numerator / denominator;
    return e;
  };
  const auto sliceSum = [&](int kind, const CellRange& xs) {
    double sum = 0.0;
    for (int iz = 1; iz <= DepthBins; ++iz) {
      for (int ix = xs.first; ix <= xs.last; ++ix)
        sum += result.sliceAt(kind, ix, iz);
    }
    return sum;
  };
  f.meanFilmOpen = meanOver(f.cells.openX);
  f.meanFilmLead = meanOver(f.cells.leadX);
  if (f.meanFilmOpen.known() && f.meanFilmLead.known())
    f.leadToOpen = ratio(f.meanFilmLead.value, f.meanFilmOpen.value);
  f.scatterToPrimarySliceOpen =
      ratio(sliceSum(ScatteredKind, f.cells.openX), sliceSum(PrimaryKind, f.cells.openX));
  f.scatterToPrimarySliceLead =
      ratio(sliceSum(ScatteredKind, f.cells.leadX), sliceSum(PrimaryKind, f.cells.leadX));
  return f;
}

}  // namespace

// Converts a scatter-to-primary ratio r into the scatter fraction r / (1 + r); the error scales by
// the derivative 1 / (1 + r)². For example, r = 0.25 with error 0.05 gives 0.2 with error 0.032.
Estimate scatterFractionOf(const Estimate& r) {
  Estimate f;
  // The negated comparison rejects negative ratios and NaN alike.
  if (!r.known() || !(r.value >= 0.0))
    return f;
  const double onePlus = 1.0 + r.value;
  f.value = r.value / onePlus;
  f.error = r.error / (onePlus * onePlus);
  return f;
}

ViewData viewOfResult(const ResultData& result, const std::string& resultName) {
  ViewData view;
  RunDescription& run = view.run;
  run.resultName = resultName;
  for (std::size_t h = 0; h < run.header.size(); ++h)
    run.header[h] = trimmedDisplayText(result.headers[h]);
  // Marks the header as the 30-byte lines the result file keeps, so descriptions can say they are
  // cut.
  run.headerCut = true;
  run.leadThicknessMm = result.leadThicknessMm;
  run.phantomThicknessCm = result.phantomThicknessCm;
  run.fieldSizeCm = result.fieldSizeCm;
  run.ffdCm = result.ffdCm;
  run.historiesRecorded = result.histories;
  view.histories = result.histories;
  view.film = mapOfResult(result.film, FilmBins, result.histories);
  view.slicePrimary = mapOfResult(result.primary, DepthBins, result.histories);
  view.sliceScattered = mapOfResult(result.scattered, DepthBins, result.histories);
  view.summary = figuresOfResult(result);
  return view;
}

// The checks run in a fixed order: map shapes, header lines, printed parameters, histories
// requested, histories simulated, then map totals. The first failure is returned as text, and
// nothing is returned when every check passes.
std::optional<std::string> companionMismatch(const ResultData& result,
                                             const companion::CompanionData& c) {
  const std::pair<const companion::Map*, int> maps[] = {
      {&c.filmTotal, FilmBins},       {&c.filmTotalError, FilmBins},
      {&c.filmPrimary, FilmBins},     {&c.filmPrimaryError, FilmBins},
      {&c.filmScattered, FilmBins},   {&c.filmScatteredError, FilmBins},
      {&c.slicePrimary, DepthBins},   {&c.slicePrimaryError, DepthBins},
      {&c.sliceScattered, DepthBins}, {&c.sliceScatteredError, DepthBins}};
  const char* const names[] = {
      "film total",      "film total error",     "film primary",  "film primary error",
      "film scattered",  "film scattered error", "slice primary", "slice primary error",
      "slice scattered", "slice scattered error"};
  for (std::size_t m = 0; m < std::size(maps); ++m) {
    if (std::string problem = shapeProblem(*maps[m].first, maps[m].second, names[m]);
        !problem.empty())
      return problem;
  }

  for (std::size_t h = 0; h < result.headers.size(); ++h) {
    // The result file keeps the first 30 bytes of each header line, padded with blanks.
    std::string line = c.spectrumHeader[h];
    // A CR left at the end of a companion line is removed first. The line is then cut or
    // blank-padded to the 30 bytes the result keeps, so text beyond byte 30 is never compared.
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    line.resize(HeaderBytes, ' ');
    if (line != result.headers[h]) {
      return "its spectrum header line " + std::to_string(h + 1) + " is '" +
             common::DecodeForDisplay(line) + "', the result file's '" +
             common::DecodeForDisplay(result.headers[h]) + "'";
    }
  }

  struct Parameter {
    const char* name;
    double companion, result, halfUnit;
    const char* unit;
  };
  const Parameter parameters[] = {
      {"lead thickness", c.leadThicknessMm, result.leadThicknessMm, LeadPrintedHalfUnitMm, "mm"},
      {"phantom thickness", c.phantomThicknessCm, result.phantomThicknessCm,
       LengthPrintedHalfUnitCm, "cm"},
      {"field size", c.fieldSizeCm, result.fieldSizeCm, LengthPrintedHalfUnitCm, "cm"},
      {"FFD", c.ffdCm, result.ffdCm, LengthPrintedHalfUnitCm, "cm"},
  };
  for (const Parameter& p : parameters) {
    // Written as a negated <= so that a NaN parameter counts as a mismatch.
    if (!(std::fabs(p.companion - p.result) <= p.halfUnit + PrintedSlack)) {
      return std::string("its ") + p.name + " is " + formatNumber(p.companion) + " " + p.unit +
             ", the result file's " + formatNumber(p.result) + " " + p.unit;
    }
  }
  // The result file prints the histories with one significant digit.
  const double digitUnit = std::pow(10.0, std::floor(std::log10(result.histories)));
  if (!(std::fabs(c.historiesRequested - result.histories) <= 0.5 * digitUnit * (1 + 1e-9))) {
    return "it records " + formatNumber(c.historiesRequested) +
           " histories requested, the result file " + formatNumber(result.histories);
  }
  // Checked before the tallies are scaled by this count. With zero simulated histories, every
  // companion total would come out as zero.
  if (c.historiesSimulated == 0)
    return std::string("it records no history simulated");

  const double n = static_cast<double>(c.historiesSimulated);
  const std::pair<const std::vector<double>*, const companion::Map*> tallies[] = {
      {&result.film, &c.filmTotal},
      {&result.primary, &c.slicePrimary},
      {&result.scattered, &c.sliceScattered}};
  const char* const tallyNames[] = {"film map", "primary slice map", "scattered slice map"};
  for (std::size_t t = 0; t < std::size(tallies); ++t) {
    const double inResult = mapTotal(*tallies[t].first);
    // Companion means times the histories simulated give back sums comparable with the result's.
    // Both sides are summed over the whole map, so the four-digit rounding of individual cells
    // averages out.
    const double inCompanion = mapTotal(tallies[t].second->values) * n;
    // The tolerance is relative to the larger total; two zero totals pass.
    if (!(std::fabs(inResult - inCompanion) <=
          TallyTotalTolerance * std::max(std::fabs(inResult), std::fabs(inCompanion)))) {
      return std::string("its ") + tallyNames[t] + " adds up to " + formatNumber(inCompanion, 5) +
             " keV, the result file's to " + formatNumber(inResult, 5) + " keV";
    }
  }
  return std::nullopt;
}

ViewData viewOfCompanion(const ResultData& result, const std::string& resultName,
                         const companion::CompanionData& c, const std::string& companionName) {
  ViewData view = viewOfResult(result, resultName);
  RunDescription& run = view.run;
  run.companionName = companionName;
  for (std::size_t h = 0; h < run.header.size(); ++h)
    run.header[h] = trimmedDisplayText(c.spectrumHeader[h]);
  run.headerCut = false;
  run.historiesSimulated = c.historiesSimulated;
  run.generator = c.generator;
  // The seed is set only when the companion records one; otherwise run.seed keeps its default.
  if (c.seeded)
    run.seed = c.seed;
  run.programVersion = c.programVersion;
  run.startTime = c.startTime;
  run.endTime = c.endTime;

  // Means are over the histories actually simulated, not the requested count the result file
  // prints.
  view.histories = static_cast<double>(c.historiesSimulated);
  view.film = mapOfCompanion(c.filmTotal, c.filmTotalError);
  view.filmPrimary = mapOfCompanion(c.filmPrimary, c.filmPrimaryError);
  view.filmScattered = mapOfCompanion(c.filmScattered, c.filmScatteredError);
  view.slicePrimary = mapOfCompanion(c.slicePrimary, c.slicePrimaryError);
  view.sliceScattered = mapOfCompanion(c.sliceScattered, c.sliceScatteredError);

  SummaryFigures& f = view.summary;
  // The regions are the result's (the same definition the simulator used for its figures).
  f.meanFilmOpen = c.summary.meanFilmOpen;
  f.meanFilmLead = c.summary.meanFilmLead;
  f.leadToOpen = c.summary.leadToOpen;
  f.scatterToPrimarySliceOpen = c.summary.scatterToPrimarySliceOpen;
  f.scatterToPrimarySliceLead = c.summary.scatterToPrimarySliceLead;
  f.scatterToPrimaryFilmOpen = c.summary.scatterToPrimaryFilmOpen;
  f.scatterToPrimaryFilmLead = c.summary.scatterToPrimaryFilmLead;
  // The companion's film ratios carry errors, so these fractions come with propagated
  // uncertainties.
  f.scatterFractionFilmOpen = scatterFractionOf(f.scatterToPrimaryFilmOpen);
  f.scatterFractionFilmLead = scatterFractionOf(f.scatterToPrimaryFilmLead);
  return view;
}

std::string filmUnitText(FilmUnit unit) {
  return unit == FilmUnit::PerSquareCm ? "keV per history per cm\u00b2"
                                       : "keV per history per 0.2 x 0.2 cm cell";
}

// Takes the view by value and returns the converted copy. A view already in per-square-centimetre
// units comes back unchanged, so a second call cannot divide twice.
ViewData filmPerSquareCm(ViewData view) {
  if (view.filmUnit == FilmUnit::PerSquareCm)
    return view;
  const auto perArea = [](CellMap& map) {
    for (double& v : map.mean)
      v /= FilmCellAreaCm2;
    for (double& e : map.error)
      e /= FilmCellAreaCm2;
  };
  perArea(view.film);
  if (view.filmPrimary)
    perArea(*view.filmPrimary);
  if (view.filmScattered)
    perArea(*view.filmScattered);
  // Only the film means change units. The ratios have no unit, and the slice maps are not film
  // values, so they are left as they are.
  for (Estimate* e : {&view.summary.meanFilmOpen, &view.summary.meanFilmLead}) {
    e->value /= FilmCellAreaCm2;
    e->error /= FilmCellAreaCm2;
  }
  view.filmUnit = FilmUnit::PerSquareCm;
  return view;
}

}  // namespace phantomview
