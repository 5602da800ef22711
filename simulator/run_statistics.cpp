/*
 * Turns the exact per-history sums into output figures. It computes per-cell means and standard
 * errors for the film and slice maps, region summary figures whose errors include the correlation
 * between regions, and plain float tallies of the totals. describeStatistics fills the companion
 * maps and then calls summaryOf, while talliesFromExact is independent and writes sums rather than
 * means. n is always the number of histories, so every history is one sample whether or not it
 * scored in a cell.
 */
#include "run_statistics.h"

#include <cmath>
#include <limits>

namespace phantomrun {

namespace {

// Mean and standard error of the mean of N samples with sum s and sum of squares q.
companion::Estimate meanOf(double s, double q, double n) {
  companion::Estimate f;
  // With no history the default Estimate is returned untouched. With one history there is a mean
  // but no error.
  if (n < 1.0)
    return f;
  f.value = s / n;
  if (n < 2.0)
    return f;
  // Rounding may leave a tiny negative variance where every sample is equal.
  const double variance = std::max(0.0, (q / n - f.value * f.value) / (n - 1.0));
  f.error = std::sqrt(variance);
  return f;
}

// A rows × FilmCells map of zeros.
companion::Map emptyMap(int32_t rows) {
  return {rows, companion::FilmCells,
          std::vector<double>(static_cast<std::size_t>(rows) * companion::FilmCells)};
}

// A linear combination of region totals: weights per region.
using Combination = std::array<double, RegionCount>;

// Per-history sums for each region and sums of products for each region pair, stored through
// productIndex, so the covariance of any two combinations can be formed.
struct RegionMoments {
  std::array<double, RegionCount> sum{};
  std::array<double, RegionProducts> products{};
  double n = 0.0;

  double mean(const Combination& a) const {
    double m = 0.0;
    for (int32_t i = 0; i < RegionCount; ++i)
      m += a[i] * sum[i];
    return m / n;
  }
  // Covariance of the means of two combinations.
  double covariance(const Combination& a, const Combination& b) const {
    double ab = 0.0;
    for (int32_t i = 0; i < RegionCount; ++i) {
      for (int32_t j = 0; j < RegionCount; ++j)
        ab += a[i] * b[j] * products[productIndex(i, j)];
    }
    // Same form as meanOf, so callers must ensure n ≥ 2.
    return (ab / n - mean(a) * mean(b)) / (n - 1.0);
  }
};

// The listed regions get `weight` and all others zero.
Combination only(std::initializer_list<Region> regions, double weight = 1.0) {
  Combination c{};
  for (Region r : regions)
    c[r] = weight;
  return c;
}

// The figure A / B with its first-order standard error; empty when B is not positive.
companion::Estimate ratio(const RegionMoments& m, const Combination& a, const Combination& b) {
  companion::Estimate f;
  if (m.n < 2.0)
    return f;
  const double ma = m.mean(a), mb = m.mean(b);
  // The negated test also rejects a NaN mean.
  if (!(mb > 0.0))
    return f;
  f.value = ma / mb;
  const double variance = (m.covariance(a, a) - 2.0 * f.value * m.covariance(a, b) +
                           f.value * f.value * m.covariance(b, b)) /
                          (mb * mb);
  f.error = std::sqrt(std::max(0.0, variance));
  return f;
}

}  // namespace

void describeStatistics(const ExactSums& sums, const xray::FieldCells& cells,
                        companion::CompanionData& data) {
  const double n = static_cast<double>(sums.histories);
  data.historiesSimulated = sums.histories;
  // Each value map and its error map start as zero maps of the same shape.
  data.filmTotal = data.filmTotalError = emptyMap(companion::FilmCells);
  data.filmPrimary = data.filmPrimaryError = emptyMap(companion::FilmCells);
  data.filmScattered = data.filmScatteredError = emptyMap(companion::FilmCells);
  data.slicePrimary = data.slicePrimaryError = emptyMap(companion::DepthCells);
  data.sliceScattered = data.sliceScatteredError = emptyMap(companion::DepthCells);
  for (int32_t ix = 1; ix <= FilmBins; ++ix) {
    for (int32_t iy = 1; iy <= FilmBins; ++iy) {
      // The sums run x-major, while the maps store rows of y. For example, ix=2 and iy=1 read
      // local FilmBins and write at position 1.
      const int32_t local = (ix - 1) * FilmBins + (iy - 1);
      const std::size_t at = static_cast<std::size_t>(iy - 1) * FilmBins + (ix - 1);
      const Exact sp = sums.sum[FilmPrimaryOffset + local];
      const Exact ss = sums.sum[FilmScatteredOffset + local];
      const Exact qp = sums.squares[FilmPrimaryOffset + local];
      const Exact qs = sums.squares[FilmScatteredOffset + local];
      // A history reaches the film as a primary or as a scattered photon, never both: the
      // total's sums are the sums of the two.
      const companion::Estimate total = meanOf(toDouble(sp + ss), toDouble(qp + qs), n);
      const companion::Estimate primary = meanOf(toDouble(sp), toDouble(qp), n);
      const companion::Estimate scattered = meanOf(toDouble(ss), toDouble(qs), n);
      data.filmTotal.values[at] = total.value;
      data.filmTotalError.values[at] = total.error;
      data.filmPrimary.values[at] = primary.value;
      data.filmPrimaryError.values[at] = primary.error;
      data.filmScattered.values[at] = scattered.value;
      data.filmScatteredError.values[at] = scattered.error;
    }
    for (int32_t iz = 1; iz <= DepthBins; ++iz) {
      const int32_t local = (ix - 1) * DepthBins + (iz - 1);
      // Slice maps have one row per depth bin iz, with a column for each x bin.
      const std::size_t at = static_cast<std::size_t>(iz - 1) * FilmBins + (ix - 1);
      const companion::Estimate primary =
          meanOf(toDouble(sums.sum[SlicePrimaryOffset + local]),
                 toDouble(sums.squares[SlicePrimaryOffset + local]), n);
      const companion::Estimate scattered =
          meanOf(toDouble(sums.sum[SliceScatteredOffset + local]),
                 toDouble(sums.squares[SliceScatteredOffset + local]), n);
      data.slicePrimary.values[at] = primary.value;
      data.slicePrimaryError.values[at] = primary.error;
      data.sliceScattered.values[at] = scattered.value;
      data.sliceScatteredError.values[at] = scattered.error;
    }
  }

  data.summary = summaryOf(sums, cells);
}

companion::SummaryFigures summaryOf(const ExactSums& sums, const xray::FieldCells& cells) {
  RegionMoments m;
  m.n = static_cast<double>(sums.histories);
  for (int32_t i = 0; i < RegionCount; ++i)
    m.sum[i] = toDouble(sums.regionSum[i]);
  for (int32_t k = 0; k < RegionProducts; ++k)
    m.products[k] = toDouble(sums.regionProducts[k]);

  companion::SummaryFigures s;
  s.cells = cells;
  const double openCells = static_cast<double>(cells.openX.Count()) * cells.y.Count();
  const double leadCells = static_cast<double>(cells.leadX.Count()) * cells.y.Count();
  // Mean per film cell: the region total divided by its number of cells.
  const Combination filmOpen = only({FilmPrimaryOpen, FilmScatteredOpen}, 1.0 / openCells);
  const Combination filmLead = only({FilmPrimaryLead, FilmScatteredLead}, 1.0 / leadCells);
  const auto regionMean = [&](const Combination& a) {
    companion::Estimate f;
    if (m.n < 2.0 || !std::isfinite(a[0] + a[1] + a[2] + a[3]))
      return f;
    f.value = m.mean(a);
    f.error = std::sqrt(std::max(0.0, m.covariance(a, a)));
    return f;
  };
  if (openCells > 0)
    s.meanFilmOpen = regionMean(filmOpen);
  if (leadCells > 0)
    s.meanFilmLead = regionMean(filmLead);
  // The lead-to-open ratio needs both areas, otherwise its combinations carry infinite weights.
  if (openCells > 0 && leadCells > 0)
    s.leadToOpen = ratio(m, filmLead, filmOpen);
  s.scatterToPrimarySliceOpen = ratio(m, only({SliceScatteredOpen}), only({SlicePrimaryOpen}));
  s.scatterToPrimarySliceLead = ratio(m, only({SliceScatteredLead}), only({SlicePrimaryLead}));
  s.scatterToPrimaryFilmOpen = ratio(m, only({FilmScatteredOpen}), only({FilmPrimaryOpen}));
  s.scatterToPrimaryFilmLead = ratio(m, only({FilmScatteredLead}), only({FilmPrimaryLead}));
  return s;
}

// Writes the raw sums, not divided by the history count, narrowed to float. The film cell takes
// primary plus scattered, and each slice keeps its own kind.
void talliesFromExact(const ExactSums& sums, Tallies& tallies) {
  for (int32_t ix = 1; ix <= FilmBins; ++ix) {
    for (int32_t iy = 1; iy <= FilmBins; ++iy) {
      const int32_t local = (ix - 1) * FilmBins + (iy - 1);
      tallies.film.at(ix, iy) = static_cast<float>(
          toDouble(sums.sum[FilmPrimaryOffset + local] + sums.sum[FilmScatteredOffset + local]));
    }
    for (int32_t iz = 1; iz <= DepthBins; ++iz) {
      const int32_t local = (ix - 1) * DepthBins + (iz - 1);
      tallies.slice.at(PrimaryKind, ix, iz) =
          static_cast<float>(toDouble(sums.sum[SlicePrimaryOffset + local]));
      tallies.slice.at(ScatteredKind, ix, iz) =
          static_cast<float>(toDouble(sums.sum[SliceScatteredOffset + local]));
    }
  }
}

}  // namespace phantomrun
