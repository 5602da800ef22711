#include "study_run.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "philox_uniforms.h"

namespace phantomrun {

HistoryPlan planHistories(const SpectrumTable& spectrum, float histories) {
  HistoryPlan plan;
  uint64_t next = 0;
  for (int32_t ib = 2; ib <= spectrum.binLimit; ++ib) {
    const int32_t count = binPhotonCount(spectrum, histories, ib);
    if (count < 1)
      continue;
    plan.bins.push_back(ib);
    plan.firstHistory.push_back(next);
    next += static_cast<uint64_t>(count);
  }
  plan.firstHistory.push_back(next);
  return plan;
}

uint64_t historiesIn(const HistoryPlan& plan, ChunkRange chunks) {
  // Chunk c holds ceil((total - c) / C) histories: those h < total with h mod C = c.
  const uint64_t total = plan.total(), count = plan.chunks();
  uint64_t n = 0;
  for (uint64_t c = chunks.first; c < chunks.end && c < count; ++c)
    n += (total - c + count - 1) / count;
  return n;
}

ChunkRange partOfChunks(uint64_t chunks, int32_t part, int32_t parts) {
  const auto k = static_cast<uint64_t>(part), n = static_cast<uint64_t>(parts);
  // Share k - 1 starts after (k - 1) / n of the chunks, rounded down: contiguous shares whose
  // sizes differ by at most one chunk.
  const auto start = [&](uint64_t i) {
    return static_cast<uint64_t>((static_cast<unsigned __int128>(chunks) * i) / n);
  };
  return {start(k - 1), start(k)};
}

namespace {

// One thread's working set: about 8 MB, whatever the number of histories.
struct Worker {
  explicit Worker(const RegionMap& regions, uint64_t seed)
      : history(regions), uniforms(seed), state(std::make_unique<TransportState>()) {
    state->tallies.history = &history;
  }
  HistoryTallies history;
  PhiloxUniforms uniforms;
  std::unique_ptr<TransportState> state;
};

ChunkSums runChunk(const TransportTables& t, const HistoryPlan& plan, Worker& w, uint64_t chunk) {
  const uint64_t stride = plan.chunks();
  std::size_t bin = 0;
  for (uint64_t h = chunk; h < plan.total(); h += stride) {
    while (h >= plan.firstHistory[bin + 1])
      ++bin;
    const int32_t ib = plan.bins[bin];
    w.uniforms.startHistory(h);
    w.history.beginHistory(static_cast<int64_t>(h));
    runHistory(t, *w.state, w.uniforms, binEnergyOf(ib), ib);
    w.history.endHistory();
  }
  return w.history.takeChunk();
}

}  // namespace

uint64_t runSeededInOrder(const TransportTables& tables, const HistoryPlan& plan,
                          const RegionMap& regions, uint64_t seed, int32_t threads,
                          ChunkRange chunks, ExactSums& sums, const AfterChunk& afterChunk) {
  if (chunks.first >= chunks.end)
    return chunks.first;
  // No more threads than chunks: a share of one chunk on a node of 64 cores needs one
  // worker's memory, not 64 (the result does not depend on the number of threads).
  threads = static_cast<int32_t>(
      std::min<uint64_t>(static_cast<uint64_t>(std::max(threads, 1)), chunks.end - chunks.first));
  // Workers run at most this many chunks ahead of the sums, so that the chunks waiting for a
  // slow one to end stay few.
  const uint64_t lookahead = 4 * static_cast<uint64_t>(threads);

  std::mutex guard;
  std::condition_variable chunkDone;      // a worker has handed a chunk over or ended
  std::condition_variable moved;          // the sums have moved on, or the run ends
  std::map<uint64_t, ChunkSums> waiting;  // ended chunks not yet in the sums
  uint64_t nextChunk = chunks.first;      // the next chunk a worker takes
  uint64_t joined = chunks.first;         // chunks before it are in `sums`
  bool stop = false;
  int32_t running = threads;

  std::vector<std::unique_ptr<Worker>> workers;
  for (int32_t i = 0; i < threads; ++i)
    workers.push_back(std::make_unique<Worker>(regions, seed));
  std::vector<std::thread> pool;
  for (int32_t i = 0; i < threads; ++i) {
    pool.emplace_back([&, i] {
      Worker& w = *workers[static_cast<std::size_t>(i)];
      std::unique_lock<std::mutex> lock(guard);
      for (;;) {
        moved.wait(lock, [&] {
          return stop || nextChunk >= chunks.end || nextChunk < joined + lookahead;
        });
        if (stop || nextChunk >= chunks.end)
          break;
        const uint64_t chunk = nextChunk++;
        lock.unlock();
        ChunkSums done = runChunk(tables, plan, w, chunk);
        lock.lock();
        waiting.emplace(chunk, std::move(done));
        chunkDone.notify_one();
      }
      --running;
      chunkDone.notify_one();
    });
  }

  // The chunks join the sums in chunk order, on this thread: after each one the sums are those
  // of the first chunks of the run, whatever the number of threads.
  {
    std::unique_lock<std::mutex> lock(guard);
    while (joined < chunks.end) {
      chunkDone.wait(lock, [&] { return waiting.count(joined) != 0 || running == 0; });
      const auto it = waiting.find(joined);
      if (it == waiting.end())
        break;  // every worker ended (cannot happen before the last chunk)
      ChunkSums chunk = std::move(it->second);
      waiting.erase(it);
      lock.unlock();
      addInto(sums, chunk);
      const bool enough = afterChunk && afterChunk(sums, joined + 1);
      lock.lock();
      ++joined;
      moved.notify_all();
      if (enough)
        break;
    }
    stop = true;
    moved.notify_all();
  }
  for (std::thread& t : pool)
    t.join();
  return joined;
}

ExactSums runSeeded(const TransportTables& tables, const HistoryPlan& plan,
                    const RegionMap& regions, uint64_t seed, int32_t threads, ChunkRange chunks,
                    const std::function<void(uint64_t)>& progress, double progressSeconds) {
  ExactSums sums;
  auto last = std::chrono::steady_clock::now();
  const auto interval = std::chrono::duration<double>(progressSeconds);
  runSeededInOrder(tables, plan, regions, seed, threads, chunks, sums,
                   [&](const ExactSums& s, uint64_t) {
                     const auto now = std::chrono::steady_clock::now();
                     if (progress && now - last >= interval) {
                       last = now;
                       progress(s.histories);
                     }
                     return false;
                   });
  return sums;
}

}  // namespace phantomrun
