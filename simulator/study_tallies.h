// What a study scores, history by history: the energy reaching each cell of the receptor grid
// (energy times weight per crossing) and the energy in each named region, a receptor ROI (the
// energy crossing the receptor inside it) or a slab VOI (the energy deposited inside it), each
// split into the part of primary photons (not yet scattered) and of scattered ones.
//
// Every history is one independent sample of what it brings to a cell or a region. A region
// keeps, per chunk of histories, the sums of the history totals P (primary) and S (scattered),
// of their squares and of their product, so that the total P + S, the scatter-to-primary ratio
// and their standard errors are exact per-history estimates (not sums of independent cells). A
// photon that reaches the receptor ends there, so a history scores at most one receptor cell,
// once. As in the described run's bookkeeping (history_tallies.h), each chunk's sums run in
// double in history order and are then added into exact fixed-point totals, so that a study's
// numbers do not depend on the threads it ran on.
#pragma once

#include <cstdint>
#include <vector>

#include "history_tallies.h"
#include "photon_state.h"
#include "study.h"

namespace phantomrun::study {

// The receptor grid: nx x ny cells of `pixel` cm, centred on the axis, cell [iy][ix] covering
// x from x0 + ix pixel.
struct ReceptorGrid {
  int32_t nx = 0, ny = 0;
  double pixel = 0.0;
  double x0 = 0.0, y0 = 0.0;
  int32_t cells() const { return nx * ny; }
};

ReceptorGrid receptorGridOf(const Study& study);

// The regions in the form the scoring tests them: boxes in the transport's coordinates (z from
// the source) for VOIs, rectangles on the receptor for ROIs, each with its index in the list.
struct RegionShapes {
  struct Box {
    int32_t index;
    double x0, x1, y0, y1, z0, z1;
  };
  std::vector<Box> vois;
  std::vector<Box> rois;  // z unused
  int32_t count = 0;
};

RegionShapes regionShapesOf(const Study& study);

// The exact sums of one region: history totals P and S, their squares and product.
struct ExactRegion {
  Exact primary = 0, scattered = 0, primarySquares = 0, scatteredSquares = 0, product = 0;
};

struct StudySums {
  // Receptor cells [kind][iy][ix], kind 0 primary and 1 scattered: sums and sums of squares.
  std::vector<Exact> sum, squares;
  std::vector<ExactRegion> regions;
  uint64_t histories = 0;
};

void addInto(StudySums& total, const StudySums& part);

class StudyTallies {
 public:
  StudyTallies(const ReceptorGrid& grid, const RegionShapes& shapes);

  // A photon crosses the receptor plane at (x, y) carrying energy times weight.
  void scoreReceptor(PhotonKind kind, double x, double y, double amount);
  // Energy times weight deposited in the slab at (x, y, z), z from the source.
  void depositInSlab(PhotonKind kind, double x, double y, double z, double amount) {
    for (const RegionShapes::Box& b : shapes_.vois) {
      if (x >= b.x0 && x < b.x1 && y >= b.y0 && y < b.y1 && z >= b.z0 && z < b.z1)
        add(b.index, kind, amount);
    }
  }
  void endHistory();
  // Moves the chunk's sums into the exact totals.
  void endChunk();

  const StudySums& exact() const { return exact_; }

 private:
  void add(int32_t region, PhotonKind kind, double amount) {
    if (now_[region].primary == 0.0 && now_[region].scattered == 0.0)
      touchedRegions_.push_back(region);
    (kind == PhotonKind::Primary ? now_[region].primary : now_[region].scattered) += amount;
  }

  struct Pair {
    double primary = 0.0, scattered = 0.0;
  };
  struct RegionMoments {
    double primary = 0.0, scattered = 0.0, primarySquares = 0.0, scatteredSquares = 0.0,
           product = 0.0;
  };

  ReceptorGrid grid_;
  RegionShapes shapes_;
  std::vector<Moments> cells_;  // the chunk's receptor moments, [kind][iy][ix]
  std::vector<int32_t> touchedCells_;
  std::vector<Pair> now_;  // the running history's region totals
  std::vector<int32_t> touchedRegions_;
  std::vector<RegionMoments> regions_;  // the chunk's region moments
  uint64_t chunkHistories_ = 0;
  StudySums exact_;
};

// A figure per history with its standard error.
struct Estimate {
  double value = 0.0;
  double error = 0.0;
};

struct RegionResult {
  Region region;
  Estimate total, primary, scattered, scatterToPrimary;
};

// Means per simulated history of every region, with the exact per-history errors; the ratio S/P
// with the first-order error of a ratio from the variances and the covariance.
std::vector<RegionResult> regionResults(const Study& study, const StudySums& sums);

}  // namespace phantomrun::study
