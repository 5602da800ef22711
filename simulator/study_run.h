// How a run's histories are organised for studies: their order and global indices, chunks of a
// bounded size, the share of chunks a process runs (--part K/N), and the seeded run on several
// threads, each history with its own Philox stream.
//
// Histories are numbered h = 0 .. total - 1 in the order of the described run: bin by bin from
// ib = 2 upward, each bin's truncated photon count in a row. With C chunks of at most
// ChunkHistories histories, chunk c holds the histories h with h mod C = c: every chunk samples
// the whole spectrum evenly, so the first chunks of a run already estimate its figures without
// bias (a run stopped at a target precision, the running values of the progress line). Each
// chunk is accumulated on its own in history order and added into exact sums
// (history_tallies.h), so the result depends only on the inputs, the seed and the number of
// histories.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "history_tallies.h"
#include "input_data.h"
#include "transport.h"

namespace phantomrun {

// Histories per chunk at most: a fixed number, never derived from threads or parts, so that a
// chunk is the same set of histories however the run is split. 2^14 keeps the per-chunk cost of
// moving the touched cells into the exact sums (at most one film cell per history, about 2 %) small
// beside the chunk's transport, and still gives 60 chunks to share out at 10^6 histories.
constexpr uint64_t ChunkHistories = 16384;

// The bins that get photons, in run order, with the index of their first history.
struct HistoryPlan {
  std::vector<int32_t> bins;
  std::vector<uint64_t> firstHistory;  // one entry per bin, plus the total at the end
  uint64_t total() const { return firstHistory.empty() ? 0 : firstHistory.back(); }
  uint64_t chunks() const { return (total() + ChunkHistories - 1) / ChunkHistories; }
};

HistoryPlan planHistories(const SpectrumTable& spectrum, float histories);

// Chunks first .. end - 1.
struct ChunkRange {
  uint64_t first = 0;
  uint64_t end = 0;
};

// The number of histories in the chunks of a range.
uint64_t historiesIn(const HistoryPlan& plan, ChunkRange chunks);

// The K-th (1-based) of N contiguous shares of the chunks, as even as the count allows.
ChunkRange partOfChunks(uint64_t chunks, int32_t part, int32_t parts);

// Called on the calling thread each time a chunk has joined the sums, with the sums of every
// chunk before `nextChunk` (and those the sums started with); true ends the run there.
using AfterChunk = std::function<bool(const ExactSums& sums, uint64_t nextChunk)>;

// Runs the chunks with the Philox stream of `seed` on `threads` threads (each with its own
// transport state and bookkeeping; never more threads than chunks) and adds them into `sums`
// one by one in chunk order, calling `afterChunk` after each. Returns the first chunk not in
// the sums: chunks.end, or the chunk after the one where `afterChunk` ended the run. Chunks the
// workers ran beyond that point are dropped, so where a run stops depends only on the sums.
uint64_t runSeededInOrder(const TransportTables& tables, const HistoryPlan& plan,
                          const RegionMap& regions, uint64_t seed, int32_t threads,
                          ChunkRange chunks, ExactSums& sums, const AfterChunk& afterChunk);

// The whole range from zero sums; `progress`, when given, gets the histories done at most every
// `progressSeconds`.
ExactSums runSeeded(const TransportTables& tables, const HistoryPlan& plan,
                    const RegionMap& regions, uint64_t seed, int32_t threads, ChunkRange chunks,
                    const std::function<void(uint64_t historiesDone)>& progress,
                    double progressSeconds = 0.5);

// Histories between two moves of the reference run's sums into the exact totals. The
// reference run is one sequence in one process, so its chunking changes nothing but the cost:
// 2^20 histories make the moves (one per touched cell) rare beside the transport.
constexpr uint64_t ReferenceChunkHistories = 1u << 20;

// One bin of the reference run with the per-history bookkeeping: `next` is the index of the
// bin's first history and moves on; a chunk ends every ReferenceChunkHistories histories.
template <class Uniforms>
void runRecordedBin(const TransportTables& t, TransportState& state, Uniforms& uniforms, int32_t ib,
                    int32_t count, int64_t& next) {
  HistoryTallies& history = *state.tallies.history;
  const float binEnergy = binEnergyOf(ib);
  for (int32_t n = 0; n < count; ++n) {
    history.beginHistory(next++);
    runHistory(t, state, uniforms, binEnergy, ib);
    history.endHistory();
    if (history.chunkHistories == ReferenceChunkHistories)
      history.endChunk();
  }
}

}  // namespace phantomrun
