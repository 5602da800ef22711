// Profiles averaged over a band of cells, with the standard error of each band mean.
//
// Film maps. A history is one photon, and it reaches the film plane at most once: in one cell,
// as primary or as scattered. Its contributions to two different film cells (or to the primary
// and the scattered map) therefore never are both non-zero, and the covariance of two cell
// means is exactly -m_c m_d / (N - 1) (N histories). The variance of a sum of cell means then
// follows exactly from the cells' means and standard errors:
//   var(sum m_c) = sum se_c^2 + (sum m_c^2 - (sum m_c)^2) / (N - 1),
// the same value the per-history totals of the band would give.
//
// Slice maps. One history deposits energy in several slice cells along its track, so the
// cells' means are correlated, and the cell errors alone cannot give that correlation. The band
// error here adds the cell variances as if the cells were independent; it neglects the
// correlation (positive for neighbouring cells of one track, so the true error is somewhat
// larger).
#pragma once

#include <optional>
#include <vector>

#include "view_data.h"

namespace phantomview {

// A profile along one coordinate, with the standard error of every point when known (NaN where
// a point has no error).
struct Profile {
  std::vector<double> value;
  std::vector<double> error;  // empty when unknown

  bool hasError() const { return !error.empty(); }
};

// The film rows of a band `bandCm` wide centred on the field centre y = 20 cm, which falls on a
// cell border: an even number of rows, at least two, clipped to the film.
CellRange filmBandRows(double bandCm);

// The slice columns of two bands `bandCm` wide (at least one column) on either side of the
// lead edge x = 20 cm, the open one ending and the lead one starting there, each clipped to its
// half of the field.
struct EdgeBands {
  CellRange open, lead;
};
EdgeBands edgeBands(double bandCm, const FieldCells& cells);

// For each column of a film map, the mean over `rows` with its exact standard error (see above).
// `histories` is the N the means were taken over.
Profile filmBandProfile(const CellMap& film, const CellRange& rows, double histories);

// The scatter-to-primary ratio S / P of film band means, with the first-order error of a ratio
// and the exact covariance cov(S, P) = -S P / (N - 1) of film band means; NaN where P is 0.
Profile filmRatioProfile(const Profile& scattered, const Profile& primary, double histories);

// The scatter fraction F = S / (S + P) of film means S and P (of cells or of bands), with its
// first-order error var F = (P^2 var S - 2 S P cov(S, P) + S^2 var P) / (S + P)^4 and the exact
// cov(S, P) = -S P / (N - 1); NaN where S + P is 0. Equal to R / (1 + R) for R = S / P, but
// defined also where P is 0.
Estimate filmScatterFraction(const Estimate& s, const Estimate& p, double histories);

// filmScatterFraction point by point.
Profile scatterFractionProfile(const Profile& scattered, const Profile& primary, double histories);

// For each depth row of a slice map, the mean over `columns`; the error neglects the
// correlation between the cells of one history (see above).
Profile sliceBandProfile(const CellMap& slice, const CellRange& columns);

// a + b point by point, errors added in quadrature (neglecting any correlation of a and b).
Profile sumOfProfiles(const Profile& a, const Profile& b);

// Every profile phantomview draws and writes, for bands `bandCm` wide.
struct ViewProfiles {
  double bandCm = 0.0;
  FilmUnit filmUnit = FilmUnit::PerCell;  // of the film profiles (the view's)
  // Across x (cell centres 0.1 .. 39.9 cm), averaged over the film rows of the band around
  // y = 20 cm; primary, scattered and their ratio only with the companion file.
  CellRange filmRows;
  Profile film;
  std::optional<Profile> filmPrimary, filmScattered, scatterToPrimary, scatterFraction;
  // Over depth (bin centres 0.1 .. 19.9 cm), averaged over the slice columns of the bands on
  // either side of the lead edge.
  EdgeBands bands;
  Profile primaryOpen, scatteredOpen, totalOpen;
  Profile primaryLead, scatteredLead, totalLead;
};

ViewProfiles profilesOf(const ViewData& view, double bandCm);

}  // namespace phantomview
