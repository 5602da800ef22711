// Per-history bookkeeping beside the tallies, for the standard errors of the companion file.
//
// The standard error of a tally is that of the mean over histories: every history is one
// independent sample of the quantity (the energy it brings to a cell), whether it scores there
// once, several times or not at all. So each cell keeps the sum of the histories' contributions
// and the sum of their squares; a history's contribution to a slice cell is collected while the
// history runs (the cell remembers the last history that touched it and its contribution so far)
// and moved into the sums when another history touches the cell or at the end of the chunk. A
// photon that reaches the film ends its history there, so a history scores at most one film cell
// once, and its score is its whole contribution.
//
// Summary figures are ratios of region totals (film over each half of the field, slice over
// each half); their errors need the per-history region totals' sums of squares and cross
// products, kept here as well.
//
// Sums run in double over a chunk of histories, in history order; at the end of the chunk each
// touched cell's sums are added into exact 128-bit fixed-point totals. Integer addition does not
// depend on the order, so the totals of a run are the same however its chunks are shared out
// over threads and processes (double addition would not give that: it is not associative).
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "common/film_region.h"
#include "photon_state.h"

namespace phantomrun {

// The maps kept, one after the other in the sums: film of primary and of scattered photons
// (the total is their sum: a history reaches the film as one or the other), then the slice of
// primary and of scattered deposition. Film cells are ordered [ix][iy], slice cells [ix][iz].
constexpr int32_t FilmMapCells = 200 * 200;
constexpr int32_t SliceMapCells = 200 * 100;
constexpr int32_t FilmPrimaryOffset = 0;
constexpr int32_t FilmScatteredOffset = FilmMapCells;
constexpr int32_t SlicePrimaryOffset = 2 * FilmMapCells;
constexpr int32_t SliceScatteredOffset = 2 * FilmMapCells + SliceMapCells;
constexpr int32_t MomentCells = 2 * FilmMapCells + 2 * SliceMapCells;

// Region totals of a history: [film, slice] x [open half, lead half] x [primary, scattered].
enum Region : int32_t {
  FilmPrimaryOpen,
  FilmScatteredOpen,
  FilmPrimaryLead,
  FilmScatteredLead,
  SlicePrimaryOpen,
  SliceScatteredOpen,
  SlicePrimaryLead,
  SliceScatteredLead,
  RegionCount
};
// Cross products of every pair of regions (i <= j), the squares included.
constexpr int32_t RegionProducts = RegionCount * (RegionCount + 1) / 2;
constexpr int32_t productIndex(int32_t i, int32_t j) {
  return i <= j ? i * RegionCount - i * (i - 1) / 2 + (j - i) : productIndex(j, i);
}

// A 128-bit fixed-point number with 64 fraction bits: 2^-64 keV (5.4e-20 keV) resolution and
// room for 9.2e18 keV, far beyond the energy of 10^12 histories of 150 keV (squares included:
// 2.3e16 keV^2 for 10^12 histories).
using Exact = __int128;
constexpr int ExactFractionBits = 64;

// A chunk sum in fixed point, truncated toward zero to a multiple of 2^-64: the same double
// always gives the same number.
inline Exact toExact(double value) {
  const double magnitude = std::fabs(value);
  const double whole = std::floor(magnitude);  // < 2^63 for every sum of a run
  const auto high = static_cast<uint64_t>(whole);
  // magnitude - whole is exact, and its scaling by 2^64 too.
  const auto low = static_cast<uint64_t>(std::ldexp(magnitude - whole, ExactFractionBits));
  const Exact result = (static_cast<Exact>(high) << ExactFractionBits) | low;
  return value < 0 ? -result : result;
}

inline double toDouble(Exact value) {
  return std::ldexp(static_cast<double>(value), -ExactFractionBits);
}

// The exact state of a run or of a share of it.
struct ExactSums {
  std::vector<Exact> sum = std::vector<Exact>(MomentCells);
  std::vector<Exact> squares = std::vector<Exact>(MomentCells);
  std::array<Exact, RegionCount> regionSum{};
  std::array<Exact, RegionProducts> regionProducts{};
  uint64_t histories = 0;
};

void addInto(ExactSums& total, const ExactSums& part);

// Every number of the state as two 64-bit words, low word first: for partial files.
std::vector<uint64_t> toWords(const ExactSums& sums);
// The inverse; false when the word count does not fit.
bool fromWords(const std::vector<uint64_t>& words, uint64_t histories, ExactSums& sums);

// Which region a film cell or a slice column belongs to: -1 outside the field, else 0 for the
// open half and 1 for the half under the lead.
struct RegionMap {
  std::array<int8_t, FilmMapCells> filmHalf{};  // [ix][iy]
  std::array<int8_t, 201> sliceHalf{};          // [ix], element 0 unused
};

RegionMap makeRegionMap(const xray::FieldCells& cells);

struct HistoryTallies {
  explicit HistoryTallies(const RegionMap& regions);

  // The chunk's sums in double, and the cells touched in the chunk.
  std::vector<double> sum = std::vector<double>(MomentCells);
  std::vector<double> squares = std::vector<double>(MomentCells);
  std::vector<uint32_t> touchedInChunk = std::vector<uint32_t>(MomentCells);
  std::vector<int32_t> touched;
  uint32_t chunkStamp = 1;
  // Slice cells: the contribution of the last history that touched each, not yet in the sums.
  std::vector<double> pending = std::vector<double>(2 * SliceMapCells);
  std::vector<int64_t> lastHistory = std::vector<int64_t>(2 * SliceMapCells, -1);

  int64_t history = -1;  // index of the history being tracked
  // The running history's region totals; `filmRegion` is the one film region it scored in.
  std::array<double, RegionCount> regionNow{};
  int32_t filmRegion = -1;
  bool sliceScored = false;
  std::array<double, RegionCount> regionSum{};
  std::array<double, RegionProducts> regionProducts{};
  uint64_t chunkHistories = 0;

  RegionMap regions;
  ExactSums exact;

  void beginHistory(int64_t index) { history = index; }

  void touch(int32_t cell) {
    if (touchedInChunk[cell] != chunkStamp) {
      touchedInChunk[cell] = chunkStamp;
      touched.push_back(cell);
    }
  }

  // A photon of the given kind reaches film cell [ix][iy] (1-based) with energy times weight.
  void scoreFilm(PhotonKind kind, int32_t ix, int32_t iy, double amount) {
    const int32_t local = (ix - 1) * 200 + (iy - 1);
    const int32_t scattered = kind == PhotonKind::Scattered;
    const int32_t cell = local + scattered * FilmMapCells;
    touch(cell);
    sum[cell] += amount;
    squares[cell] += amount * amount;
    const int32_t half = regions.filmHalf[local];
    if (half >= 0) {
      filmRegion = FilmPrimaryOpen + 2 * half + scattered;
      regionNow[filmRegion] += amount;
    }
  }

  // Energy times weight deposited in slice cell [ix][iz] (1-based) by a photon of the kind.
  void depositInSlice(PhotonKind kind, int32_t ix, int32_t iz, double amount) {
    const int32_t scattered = kind == PhotonKind::Scattered;
    const int32_t local = scattered * SliceMapCells + (ix - 1) * 100 + (iz - 1);
    if (lastHistory[local] != history) {
      flushPending(local);
      lastHistory[local] = history;
      touch(SlicePrimaryOffset + local);
    }
    pending[local] += amount;
    const int32_t half = regions.sliceHalf[ix];
    if (half >= 0) {
      regionNow[SlicePrimaryOpen + 2 * half + scattered] += amount;
      sliceScored = true;
    }
  }

  void flushPending(int32_t local) {
    const double a = pending[local];
    pending[local] = 0.0;
    sum[SlicePrimaryOffset + local] += a;
    squares[SlicePrimaryOffset + local] += a * a;
  }

  // The end of the running history: its region totals go into the chunk's region sums.
  void endHistory() {
    ++chunkHistories;
    if (sliceScored) {
      endHistoryWithSlice();
    } else if (filmRegion >= 0) {
      const double a = regionNow[filmRegion];
      regionSum[filmRegion] += a;
      regionProducts[productIndex(filmRegion, filmRegion)] += a * a;
      regionNow[filmRegion] = 0.0;
      filmRegion = -1;
    }
  }
  void endHistoryWithSlice();

  // The end of a chunk: every sum of the chunk goes into the exact totals and is cleared.
  void endChunk();
};

}  // namespace phantomrun
