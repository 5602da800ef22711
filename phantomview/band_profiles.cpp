/*
 * Turns a view's film and slice tally maps into profiles averaged over bands of cells. profilesOf
 * first picks the film rows around the field centre and the slice columns on either side of the
 * lead edge. It then averages each map over those cells. From the primary and scattered parts it
 * derives scatter-to-primary ratios, scatter fractions and open and lead totals. Film errors use
 * the exact covariance of film cell means given in the header, while slice errors add the cell
 * variances in quadrature. A profile's error vector stays empty when its inputs carry none.
 */
#include "band_profiles.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace phantomview {

namespace {

// Marks ratio and fraction points that have no defined value, and error entries that were
// allocated but never computed.
constexpr double NotANumber = std::numeric_limits<double>::quiet_NaN();

// Film rows 100 and 101 meet at y = 20 cm, the field centre.
constexpr int RowBelowCentre = FilmBins / 2;
// Slice columns 100 and 101 meet at x = 20 cm, the lead edge.
constexpr int LastOpenColumn = FilmBins / 2;

int cellsIn(double bandCm) {
  return static_cast<int>(std::lround(bandCm / CellWidthCm));
}

}  // namespace

CellRange filmBandRows(double bandCm) {
  // Adding 1 before halving rounds an odd cell count up, so the band stays symmetric about the
  // border between rows 100 and 101. Example: 5 cells gives half 3, so rows 98..103. The clamp
  // keeps at least rows 100..101 and never reaches below row 1.
  const int half = std::clamp((cellsIn(bandCm) + 1) / 2, 1, RowBelowCentre);
  return {RowBelowCentre - half + 1, RowBelowCentre + half};
}

EdgeBands edgeBands(double bandCm, const FieldCells& cells) {
  // Gives at least one column even for a zero or tiny band. With 5 columns, the open band is
  // 96..100 and the lead band 101..105, each cut to its half's cell range. A half with no cells
  // keeps EdgeBands' default range.
  const int columns = std::max(1, cellsIn(bandCm));
  EdgeBands bands;
  if (cells.openX.Count() > 0)
    bands.open = {std::max(cells.openX.first, LastOpenColumn - columns + 1), LastOpenColumn};
  if (cells.leadX.Count() > 0)
    bands.lead = {LastOpenColumn + 1, std::min(cells.leadX.last, LastOpenColumn + columns)};
  return bands;
}

// An empty row range returns a zero profile without errors. Otherwise each column's value is the
// mean over the k rows. The column's error is the square root of the header's variance of the sum,
// divided by k.
Profile filmBandProfile(const CellMap& film, const CellRange& rows, double histories) {
  Profile p;
  p.value.assign(static_cast<std::size_t>(film.columns), 0.0);
  const int k = rows.Count();
  if (k == 0)
    return p;
  if (film.hasError())
    p.error.assign(p.value.size(), NotANumber);
  // Map columns are 1-based while the profile is 0-based, hence ix - 1 below.
  for (int ix = 1; ix <= film.columns; ++ix) {
    double sum = 0.0, squares = 0.0, variances = 0.0;
    for (int iy = rows.first; iy <= rows.last; ++iy) {
      const double m = film.meanAt(ix, iy);
      sum += m;
      squares += m * m;
      if (film.hasError())
        variances += film.errorAt(ix, iy) * film.errorAt(ix, iy);
    }
    const std::size_t i = static_cast<std::size_t>(ix - 1);
    p.value[i] = sum / k;
    // With fewer than two histories the covariance term cannot be formed, so the errors stay NaN.
    if (film.hasError() && histories >= 2.0) {
      // Rounding may leave a tiny negative variance where every history gave the same.
      const double variance = variances + (squares - sum * sum) / (histories - 1.0);
      p.error[i] = std::sqrt(std::max(0.0, variance)) / k;
    }
  }
  return p;
}

// Errors are computed only when both profiles have them and N is at least 2. The ratio's variance
// uses the header's film covariance, which is negative, so it adds to the ratio's error rather
// than reducing it.
Profile filmRatioProfile(const Profile& s, const Profile& p, double histories) {
  Profile r;
  r.value.assign(s.value.size(), NotANumber);
  const bool errors = s.hasError() && p.hasError() && histories >= 2.0;
  if (errors)
    r.error.assign(s.value.size(), NotANumber);
  for (std::size_t i = 0; i < s.value.size(); ++i) {
    // The negated test also skips a NaN or negative primary, leaving NaN in both value and error.
    if (!(p.value[i] > 0.0))
      continue;
    const double ratio = s.value[i] / p.value[i];
    r.value[i] = ratio;
    if (!errors)
      continue;
    // var(S / P) = (var S - 2 R cov(S, P) + R^2 var P) / P^2, with cov(S, P) = -S P / (N - 1).
    const double covariance = -s.value[i] * p.value[i] / (histories - 1.0);
    const double variance = (s.error[i] * s.error[i] - 2.0 * ratio * covariance +
                             ratio * ratio * p.error[i] * p.error[i]) /
                            (p.value[i] * p.value[i]);
    r.error[i] = std::sqrt(std::max(0.0, variance));
  }
  return r;
}

// Returns the default Estimate when S + P is not positive. Example: S = 1 and P = 3 give F = 0.25.
// The error is the header's first-order formula, clamped at zero before the square root.
Estimate filmScatterFraction(const Estimate& s, const Estimate& p, double histories) {
  Estimate f;
  const double total = s.value + p.value;
  if (!(total > 0.0))
    return f;
  f.value = s.value / total;
  if (s.hasError() && p.hasError() && histories >= 2.0) {
    const double covariance = -s.value * p.value / (histories - 1.0);
    const double variance =
        (p.value * p.value * s.error * s.error - 2.0 * s.value * p.value * covariance +
         s.value * s.value * p.error * p.error) /
        (total * total * total * total);
    f.error = std::sqrt(std::max(0.0, variance));
  }
  return f;
}

// Unlike filmRatioProfile, this allocates errors whenever both profiles have them. It passes NaN
// as the error when they do not. With fewer than two histories, whatever error filmScatterFraction
// returns is copied in.
Profile scatterFractionProfile(const Profile& s, const Profile& p, double histories) {
  Profile f;
  f.value.assign(s.value.size(), NotANumber);
  const bool errors = s.hasError() && p.hasError();
  if (errors)
    f.error.assign(s.value.size(), NotANumber);
  for (std::size_t i = 0; i < s.value.size(); ++i) {
    const Estimate e =
        filmScatterFraction({s.value[i], errors ? s.error[i] : NotANumber},
                            {p.value[i], errors ? p.error[i] : NotANumber}, histories);
    f.value[i] = e.value;
    if (errors)
      f.error[i] = e.error;
  }
  return f;
}

// Needs no history count, because the cells are treated as independent: the error is the root of
// the summed cell variances, over k. An empty column range gives a zero profile without errors.
Profile sliceBandProfile(const CellMap& slice, const CellRange& columns) {
  Profile p;
  p.value.assign(static_cast<std::size_t>(slice.rows), 0.0);
  const int k = columns.Count();
  if (k == 0)
    return p;
  if (slice.hasError())
    p.error.assign(p.value.size(), NotANumber);
  for (int iz = 1; iz <= slice.rows; ++iz) {
    double sum = 0.0, variances = 0.0;
    for (int ix = columns.first; ix <= columns.last; ++ix) {
      sum += slice.meanAt(ix, iz);
      if (slice.hasError())
        variances += slice.errorAt(ix, iz) * slice.errorAt(ix, iz);
    }
    const std::size_t i = static_cast<std::size_t>(iz - 1);
    p.value[i] = sum / k;
    if (slice.hasError())
      p.error[i] = std::sqrt(variances) / k;
  }
  return p;
}

// Indexes b by a's length, so b must be at least as long as a. Errors appear only when both inputs
// have them.
Profile sumOfProfiles(const Profile& a, const Profile& b) {
  Profile sum;
  sum.value.resize(a.value.size());
  for (std::size_t i = 0; i < a.value.size(); ++i)
    sum.value[i] = a.value[i] + b.value[i];
  if (a.hasError() && b.hasError()) {
    sum.error.resize(a.value.size());
    for (std::size_t i = 0; i < a.value.size(); ++i)
      sum.error[i] = std::hypot(a.error[i], b.error[i]);
  }
  return sum;
}

// filmRows must be set before the film profiles, and bands before the slice profiles. The primary,
// scattered, ratio and fraction film profiles exist only when the view has both companion maps.
ViewProfiles profilesOf(const ViewData& view, double bandCm) {
  ViewProfiles p;
  p.bandCm = bandCm;
  p.filmUnit = view.filmUnit;
  p.filmRows = filmBandRows(bandCm);
  p.film = filmBandProfile(view.film, p.filmRows, view.histories);
  if (view.filmPrimary && view.filmScattered) {
    p.filmPrimary = filmBandProfile(*view.filmPrimary, p.filmRows, view.histories);
    p.filmScattered = filmBandProfile(*view.filmScattered, p.filmRows, view.histories);
    p.scatterToPrimary = filmRatioProfile(*p.filmScattered, *p.filmPrimary, view.histories);
    p.scatterFraction = scatterFractionProfile(*p.filmScattered, *p.filmPrimary, view.histories);
  }
  p.bands = edgeBands(bandCm, view.summary.cells);
  p.primaryOpen = sliceBandProfile(view.slicePrimary, p.bands.open);
  p.scatteredOpen = sliceBandProfile(view.sliceScattered, p.bands.open);
  p.totalOpen = sumOfProfiles(p.primaryOpen, p.scatteredOpen);
  p.primaryLead = sliceBandProfile(view.slicePrimary, p.bands.lead);
  p.scatteredLead = sliceBandProfile(view.sliceScattered, p.bands.lead);
  p.totalLead = sumOfProfiles(p.primaryLead, p.scatteredLead);
  return p;
}

}  // namespace phantomview
