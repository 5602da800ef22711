#include "study_run.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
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

void runChunk(const TransportTables& t, const HistoryPlan& plan, Worker& w, uint64_t chunk) {
  const uint64_t first = chunk * ChunkHistories;
  const uint64_t end = std::min(first + ChunkHistories, plan.total());
  // The bin of the chunk's first history: the last bin starting at or before it.
  std::size_t bin = static_cast<std::size_t>(
      std::upper_bound(plan.firstHistory.begin(), plan.firstHistory.end() - 1, first) -
      plan.firstHistory.begin() - 1);
  for (uint64_t h = first; h < end; ++h) {
    while (h >= plan.firstHistory[bin + 1])
      ++bin;
    const int32_t ib = plan.bins[bin];
    w.uniforms.startHistory(h);
    w.history.beginHistory(static_cast<int64_t>(h));
    runHistory(t, *w.state, w.uniforms, binEnergyOf(ib), ib);
    w.history.endHistory();
  }
  w.history.endChunk();
}

}  // namespace

ExactSums runSeeded(const TransportTables& tables, const HistoryPlan& plan,
                    const RegionMap& regions, uint64_t seed, int32_t threads, ChunkRange chunks,
                    const std::function<void(uint64_t)>& progress, double progressSeconds) {
  std::atomic<uint64_t> nextChunk{chunks.first};
  std::atomic<uint64_t> done{0};
  // The last worker to finish wakes the waiting thread at once: a run ends when its histories
  // do, not at the next tick of the progress interval.
  std::mutex finishing;
  std::condition_variable finished;
  int32_t running = threads;  // guarded by `finishing`
  std::vector<std::unique_ptr<Worker>> workers;
  for (int32_t i = 0; i < threads; ++i)
    workers.push_back(std::make_unique<Worker>(regions, seed));
  std::vector<std::thread> pool;
  for (int32_t i = 0; i < threads; ++i) {
    pool.emplace_back([&, i] {
      Worker& w = *workers[static_cast<std::size_t>(i)];
      for (;;) {
        const uint64_t chunk = nextChunk.fetch_add(1);
        if (chunk >= chunks.end)
          break;
        const uint64_t before = w.history.exact.histories;
        runChunk(tables, plan, w, chunk);
        done.fetch_add(w.history.exact.histories - before);
      }
      {
        const std::lock_guard<std::mutex> lock(finishing);
        --running;
      }
      finished.notify_one();
    });
  }
  // At most fifty progress calls a second, whatever the caller asks.
  const auto interval = std::chrono::duration<double>(std::max(progressSeconds, 0.02));
  {
    std::unique_lock<std::mutex> lock(finishing);
    const auto allFinished = [&] { return running == 0; };
    if (!progress) {
      finished.wait(lock, allFinished);
    } else {
      while (!finished.wait_for(lock, interval, allFinished)) {
        lock.unlock();
        progress(done.load());
        lock.lock();
      }
    }
  }
  for (std::thread& t : pool)
    t.join();
  // Integer sums: the order of the workers does not matter.
  ExactSums total;
  for (const auto& w : workers)
    addInto(total, w->history.exact);
  return total;
}

}  // namespace phantomrun
