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

// The film grid of common/film_region.h: 200 x 200 film cells, 40 cm across at 5 per cm, and
// under each column 100 slice cells, 20 cm deep.
constexpr int32_t FilmBins = xray::film_region::kCells;
constexpr int32_t DepthBins = xray::film_region::kDepthCells;

// The maps kept, one after the other in the sums: film of primary and of scattered photons
// (the total is their sum: a history reaches the film as one or the other), then the slice of
// primary and of scattered deposition. Film cells are ordered [ix][iy], slice cells [ix][iz].
constexpr int32_t FilmMapCells = FilmBins * FilmBins;
constexpr int32_t SliceMapCells = FilmBins * DepthBins;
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
// always gives the same number. Every sum of a run stays below 2^63.
inline Exact toExact(double value) {
  const double magnitude = value < 0 ? -value : value;
  // Truncation is the floor of a non-negative value; magnitude - whole is then exact, and so is
  // its scaling by 2^64.
  const auto whole = static_cast<uint64_t>(magnitude);
  const auto fraction = static_cast<uint64_t>((magnitude - static_cast<double>(whole)) * 0x1p64);
  const Exact result = (static_cast<Exact>(whole) << ExactFractionBits) | fraction;
  return value < 0 ? -result : result;
}

inline double toDouble(Exact value) {
  return static_cast<double>(value) * 0x1p-64;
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

// The exact sums of one chunk, kept only for the cells it touched: what a worker hands over when
// a run adds its chunks up in chunk order (study_run.h).
struct ChunkSums {
  std::vector<int32_t> cells;  // indices into ExactSums::sum and ::squares
  std::vector<Exact> sum, squares;
  std::array<Exact, RegionCount> regionSum{};
  std::array<Exact, RegionProducts> regionProducts{};
  uint64_t histories = 0;
};

void addInto(ExactSums& total, const ChunkSums& chunk);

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

// The sums of one cell over the histories of a chunk.
struct Moments {
  double sum = 0.0;
  double squares = 0.0;
};

// A slice cell's contribution from the last history that touched it, not yet in its moments.
struct Pending {
  double amount = 0.0;
  int64_t history = -1;
};

struct HistoryTallies {
  explicit HistoryTallies(const RegionMap& regions);

  // The chunk's moments in double, and the cells with a contribution in the chunk.
  std::vector<Moments> cells = std::vector<Moments>(MomentCells);
  std::vector<int32_t> touched;
  std::vector<Pending> pending = std::vector<Pending>(2 * SliceMapCells);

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

  // A photon of the given kind reaches film cell [ix][iy] (1-based) with energy times weight.
  // A history's only film score is its whole contribution to the cell.
  void scoreFilm(PhotonKind kind, int32_t ix, int32_t iy, double amount) {
    if (amount == 0.0)
      return;  // changes no sum (a weight that underflowed under the lead)
    const int32_t local = (ix - 1) * FilmBins + (iy - 1);
    const int32_t scattered = kind == PhotonKind::Scattered;
    const int32_t cell = local + scattered * FilmMapCells;
    Moments& m = cells[cell];
    // Contributions are positive: a cell whose sum is 0 has none yet in this chunk.
    if (m.sum == 0.0)
      touched.push_back(cell);
    m.sum += amount;
    m.squares += amount * amount;
    const int32_t half = regions.filmHalf[local];
    if (half >= 0) {
      filmRegion = FilmPrimaryOpen + 2 * half + scattered;
      regionNow[filmRegion] += amount;
    }
  }

  // Energy times weight deposited in slice cell [ix][iz] (1-based) by a photon of the kind.
  // Out of line: few deposits fall into the thin slice, and the transport's code around the
  // call stays small.
  void depositInSlice(PhotonKind kind, int32_t ix, int32_t iz, double amount);

  void flushPending(int32_t local) {
    Pending& p = pending[local];
    Moments& m = cells[SlicePrimaryOffset + local];
    m.sum += p.amount;
    m.squares += p.amount * p.amount;
    p.amount = 0.0;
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
  // The same, handing the chunk's exact sums over instead of adding them to `exact`.
  ChunkSums takeChunk();
};

}  // namespace phantomrun
