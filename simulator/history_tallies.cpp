/*
 * Turns a chunk's double sums into exact totals and moves those totals to and from word arrays for
 * partial files. It also maps film and slice cells to field halves and holds the out-of-line steps
 * of HistoryTallies. Each history runs beginHistory, then scoreFilm or depositInSlice, then
 * endHistory. After a chunk's histories, takeChunk or endChunk empties every double sum so the
 * next chunk starts from zero.
 */
#include "history_tallies.h"

namespace phantomrun {

void addInto(ExactSums& total, const ExactSums& part) {
  for (int32_t c = 0; c < MomentCells; ++c) {
    total.sum[c] += part.sum[c];
    total.squares[c] += part.squares[c];
  }
  for (int32_t r = 0; r < RegionCount; ++r)
    total.regionSum[r] += part.regionSum[r];
  for (int32_t k = 0; k < RegionProducts; ++k)
    total.regionProducts[k] += part.regionProducts[k];
  total.histories += part.histories;
}

// Only the chunk's touched cells are added: chunk.cells[i] names the cell whose sums sit at
// position i of chunk.sum and chunk.squares.
void addInto(ExactSums& total, const ChunkSums& chunk) {
  for (std::size_t i = 0; i < chunk.cells.size(); ++i) {
    total.sum[chunk.cells[i]] += chunk.sum[i];
    total.squares[chunk.cells[i]] += chunk.squares[i];
  }
  for (int32_t r = 0; r < RegionCount; ++r)
    total.regionSum[r] += chunk.regionSum[r];
  for (int32_t k = 0; k < RegionProducts; ++k)
    total.regionProducts[k] += chunk.regionProducts[k];
  total.histories += chunk.histories;
}

namespace {

template <class Visit>
void forEachNumber(ExactSums& sums, Visit visit) {
  for (Exact& v : sums.sum)
    visit(v);
  for (Exact& v : sums.squares)
    visit(v);
  for (Exact& v : sums.regionSum)
    visit(v);
  for (Exact& v : sums.regionProducts)
    visit(v);
}

// Each Exact becomes two words, so a state has 2 * NumberCount words. toWords and fromWords both
// visit the numbers through forEachNumber, so their orders always agree.
constexpr std::size_t NumberCount = 2 * MomentCells + RegionCount + RegionProducts;

}  // namespace

std::vector<uint64_t> toWords(const ExactSums& sums) {
  std::vector<uint64_t> words;
  words.reserve(2 * NumberCount);
  // The const_cast only lets the shared visitor walk the state; this lambda reads v and never
  // writes it.
  forEachNumber(const_cast<ExactSums&>(sums), [&](Exact& v) {
    // Converting to unsigned keeps the two's-complement bits, so a negative sum comes back
    // unchanged in fromWords.
    const auto bits = static_cast<unsigned __int128>(v);
    words.push_back(static_cast<uint64_t>(bits));
    words.push_back(static_cast<uint64_t>(bits >> 64));
  });
  return words;
}

bool fromWords(const std::vector<uint64_t>& words, uint64_t histories, ExactSums& sums) {
  // On a wrong count the function returns before writing, so sums stays as it was; the history
  // count is not among the words.
  if (words.size() != 2 * NumberCount)
    return false;
  std::size_t next = 0;
  forEachNumber(sums, [&](Exact& v) {
    const unsigned __int128 bits =
        (static_cast<unsigned __int128>(words[next + 1]) << 64) | words[next];
    v = static_cast<Exact>(bits);
    next += 2;
  });
  sums.histories = histories;
  return true;
}

RegionMap makeRegionMap(const xray::FieldCells& cells) {
  RegionMap map;
  map.filmHalf.fill(-1);
  map.sliceHalf.fill(-1);
  for (int32_t ix = 1; ix <= FilmBins; ++ix) {
    // A column is 0 inside the open x range, 1 inside the lead x range, else -1. A film cell takes
    // its column's half only when iy is inside the field's y range.
    const int8_t half = cells.openX.Contains(ix) ? 0 : cells.leadX.Contains(ix) ? 1 : -1;
    map.sliceHalf[ix] = half;
    for (int32_t iy = 1; iy <= FilmBins; ++iy)
      map.filmHalf[(ix - 1) * FilmBins + (iy - 1)] = cells.y.Contains(iy) ? half : -1;
  }
  return map;
}

HistoryTallies::HistoryTallies(const RegionMap& regionMap) : regions(regionMap) {
  touched.reserve(MomentCells);
}

void HistoryTallies::depositInSlice(PhotonKind kind, int32_t ix, int32_t iz, double amount) {
  if (amount == 0.0)
    return;
  const int32_t scattered = kind == PhotonKind::Scattered;
  // Scattered cells follow the primary ones, so primary [1][1] is 0 and scattered [1][1] is
  // SliceMapCells. Adding SlicePrimaryOffset gives the moment cell.
  const int32_t local = scattered * SliceMapCells + (ix - 1) * DepthBins + (iz - 1);
  Pending& p = pending[local];
  // A history of -1 means the cell is not yet listed in touched this chunk; takeChunk sets it back
  // to -1.
  if (p.history != history) {
    // The cell's earlier history is complete: its contribution joins the moments.
    if (p.history >= 0)
      flushPending(local);
    else
      touched.push_back(SlicePrimaryOffset + local);
    p.history = history;
  }
  p.amount += amount;
  const int32_t half = regions.sliceHalf[ix];
  if (half >= 0) {
    regionNow[SlicePrimaryOpen + 2 * half + scattered] += amount;
    // Only in-field columns set sliceScored, and endHistory then takes the full cross-product
    // path.
    sliceScored = true;
  }
}

void HistoryTallies::endHistoryWithSlice() {
  for (int32_t i = 0; i < RegionCount; ++i) {
    const double a = regionNow[i];
    // A zero region adds nothing to any product, so skipping it changes no sum.
    if (a == 0.0)
      continue;
    regionSum[i] += a;
    for (int32_t j = i; j < RegionCount; ++j)
      regionProducts[productIndex(i, j)] += a * regionNow[j];
  }
  regionNow.fill(0.0);
  filmRegion = -1;
  sliceScored = false;
}

ChunkSums HistoryTallies::takeChunk() {
  ChunkSums out;
  out.cells.reserve(touched.size());
  out.sum.reserve(touched.size());
  out.squares.reserve(touched.size());
  for (const int32_t cell : touched) {
    // A slice cell's last history is still pending and must reach its moments before they are
    // read.
    if (cell >= SlicePrimaryOffset) {
      const int32_t local = cell - SlicePrimaryOffset;
      flushPending(local);
      pending[local].history = -1;
    }
    Moments& m = cells[cell];
    out.cells.push_back(cell);
    out.sum.push_back(toExact(m.sum));
    out.squares.push_back(toExact(m.squares));
    // Clearing matters: scoreFilm treats a zero sum as a cell not yet touched.
    m = Moments{};
  }
  touched.clear();
  for (int32_t r = 0; r < RegionCount; ++r) {
    out.regionSum[r] = toExact(regionSum[r]);
    regionSum[r] = 0.0;
  }
  for (int32_t k = 0; k < RegionProducts; ++k) {
    out.regionProducts[k] = toExact(regionProducts[k]);
    regionProducts[k] = 0.0;
  }
  out.histories = chunkHistories;
  chunkHistories = 0;
  return out;
}

void HistoryTallies::endChunk() {
  addInto(exact, takeChunk());
}

}  // namespace phantomrun
