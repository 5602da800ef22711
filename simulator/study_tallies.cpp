/*
 * Builds a study's receptor grid and region boxes, scores each history's photons, and turns exact
 * totals into per-region estimates. During a history the transport calls scoreReceptor and
 * depositInSlab; endHistory folds the history's region totals from now_ into the chunk's double
 * moments, and endChunk moves those and the touched receptor cells into exact_, so the last
 * history's endHistory must precede endChunk. addInto merges several tallies' exact totals and
 * regionResults reads the merged sums.
 */
#include "study_tallies.h"

#include <cmath>
#include <limits>

namespace phantomrun::study {

ReceptorGrid receptorGridOf(const Study& s) {
  ReceptorGrid g;
  g.pixel = s.pixel;
  // Whole cells: a width that is not a multiple of the pixel is rounded to the nearest.
  g.nx = static_cast<int32_t>(std::floor(s.receptorWidth / s.pixel + 0.5));
  g.ny = static_cast<int32_t>(std::floor(s.receptorHeight / s.pixel + 0.5));
  g.x0 = -g.nx * g.pixel / 2;
  g.y0 = -g.ny * g.pixel / 2;
  return g;
}

RegionShapes regionShapesOf(const Study& s) {
  RegionShapes shapes;
  const double entrance = s.slabEntrance();
  // Indices follow the study's region order across VOIs and ROIs alike, so index r matches
  // study.regions[r] in regionResults; z is shifted from the slab entrance to distance from the
  // source.
  for (const Region& r : s.regions) {
    const RegionShapes::Box box{
        shapes.count++,     r.x.low, r.x.high, r.y.low, r.y.high, entrance + r.z.low,
        entrance + r.z.high};
    (r.inSlab ? shapes.vois : shapes.rois).push_back(box);
  }
  return shapes;
}

// Grows the total to the part's sizes, so a default StudySums can start a merge; entries past the
// part's size are left unchanged.
void addInto(StudySums& total, const StudySums& part) {
  if (total.sum.size() < part.sum.size()) {
    total.sum.resize(part.sum.size());
    total.squares.resize(part.squares.size());
  }
  if (total.regions.size() < part.regions.size())
    total.regions.resize(part.regions.size());
  for (std::size_t i = 0; i < part.sum.size(); ++i) {
    total.sum[i] += part.sum[i];
    total.squares[i] += part.squares[i];
  }
  for (std::size_t r = 0; r < part.regions.size(); ++r) {
    ExactRegion& t = total.regions[r];
    const ExactRegion& p = part.regions[r];
    t.primary += p.primary;
    t.scattered += p.scattered;
    t.primarySquares += p.primarySquares;
    t.scatteredSquares += p.scatteredSquares;
    t.product += p.product;
  }
  total.histories += part.histories;
}

// The receptor moments hold two halves, primary then scattered; exact_ is sized up front so
// endChunk indexes it directly.
StudyTallies::StudyTallies(const ReceptorGrid& grid, const RegionShapes& shapes)
    : grid_(grid),
      shapes_(shapes),
      cells_(2 * static_cast<std::size_t>(grid.cells())),
      now_(static_cast<std::size_t>(shapes.count)),
      regions_(static_cast<std::size_t>(shapes.count)) {
  exact_.sum.resize(cells_.size());
  exact_.squares.resize(cells_.size());
  exact_.regions.resize(regions_.size());
}

void StudyTallies::scoreReceptor(PhotonKind kind, double x, double y, double amount) {
  // Also drops NaN amounts, so a touched cell's sum is positive and it is listed once per chunk.
  if (!(amount > 0.0))
    return;
  // ROIs are tested on every crossing, even one off the grid; all bounds are half-open.
  for (const RegionShapes::Box& b : shapes_.rois) {
    if (x >= b.x0 && x < b.x1 && y >= b.y0 && y < b.y1)
      add(b.index, kind, amount);
  }
  const double fx = (x - grid_.x0) / grid_.pixel, fy = (y - grid_.y0) / grid_.pixel;
  if (!(fx >= 0.0 && fx < grid_.nx && fy >= 0.0 && fy < grid_.ny))
    return;
  // With nx = 100, pixel 0.1 and x0 = y0 = -5, a scattered photon at (0.23, -1.0) gives fx 52.3,
  // fy 40 and cell 10000 + 4052.
  const int32_t cell = (kind == PhotonKind::Scattered ? grid_.cells() : 0) +
                       static_cast<int32_t>(fy) * grid_.nx + static_cast<int32_t>(fx);
  Moments& m = cells_[static_cast<std::size_t>(cell)];
  if (m.sum == 0.0)
    touchedCells_.push_back(cell);
  m.sum += amount;
  // A history scores at most one cell once, so the crossing's square is that history's square.
  m.squares += amount * amount;
}

void StudyTallies::endHistory() {
  ++chunkHistories_;
  // Untouched regions hold zeros, so skipping them adds nothing.
  for (const int32_t r : touchedRegions_) {
    Pair& p = now_[static_cast<std::size_t>(r)];
    RegionMoments& m = regions_[static_cast<std::size_t>(r)];
    m.primary += p.primary;
    m.scattered += p.scattered;
    m.primarySquares += p.primary * p.primary;
    m.scatteredSquares += p.scattered * p.scattered;
    m.product += p.primary * p.scattered;
    p = Pair{};
  }
  touchedRegions_.clear();
}

void StudyTallies::endChunk() {
  for (const int32_t cell : touchedCells_) {
    Moments& m = cells_[static_cast<std::size_t>(cell)];
    exact_.sum[static_cast<std::size_t>(cell)] += toExact(m.sum);
    exact_.squares[static_cast<std::size_t>(cell)] += toExact(m.squares);
    m = Moments{};
  }
  touchedCells_.clear();
  // Every region is moved each chunk, touched or not.
  for (std::size_t r = 0; r < regions_.size(); ++r) {
    RegionMoments& m = regions_[r];
    ExactRegion& e = exact_.regions[r];
    e.primary += toExact(m.primary);
    e.scattered += toExact(m.scattered);
    e.primarySquares += toExact(m.primarySquares);
    e.scatteredSquares += toExact(m.scatteredSquares);
    e.product += toExact(m.product);
    m = RegionMoments{};
  }
  exact_.histories += chunkHistories_;
  chunkHistories_ = 0;
}

std::vector<RegionResult> regionResults(const Study& study, const StudySums& sums) {
  std::vector<RegionResult> results;
  const double n = static_cast<double>(sums.histories);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (std::size_t r = 0; r < study.regions.size(); ++r) {
    const ExactRegion& e = sums.regions[r];
    const double p = toDouble(e.primary) / n, s = toDouble(e.scattered) / n;
    const double pp = toDouble(e.primarySquares) / n, ss = toDouble(e.scatteredSquares) / n;
    const double ps = toDouble(e.product) / n;
    // Variances of the means: the sample (co)variances of the history totals over N - 1.
    const double scale = n > 1 ? 1.0 / (n - 1) : nan;
    const double varP = std::max(0.0, pp - p * p) * scale;
    const double varS = std::max(0.0, ss - s * s) * scale;
    const double cov = (ps - p * s) * scale;
    RegionResult out;
    out.region = study.regions[r];
    out.primary = {p, std::sqrt(varP)};
    out.scattered = {s, std::sqrt(varS)};
    out.total = {p + s, std::sqrt(std::max(0.0, varP + varS + 2 * cov))};
    if (p > 0.0) {
      const double q = s / p;
      // Relative variance of S/P to first order: p = 2, s = 1, varP = 0.04, varS = 0.01, cov = 0
      // give 0.02, q = 0.5 and an error of about 0.071.
      const double relative = varS / (s * s) + varP / (p * p) - 2 * cov / (p * s);
      out.scatterToPrimary = {q, s > 0.0 ? q * std::sqrt(std::max(0.0, relative)) : 0.0};
    } else {
      out.scatterToPrimary = {nan, nan};
    }
    results.push_back(out);
  }
  return results;
}

}  // namespace phantomrun::study
