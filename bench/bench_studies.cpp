// Histories per second of the three ways phantomrun runs, on the shipped water and lead data with
// the 80 kV spectrum of bench/data (10 cm water, 30 cm field, FFD 100 cm, 1 mm lead):
//  - Reference/plain: the reference generator's transport alone (the run before the companion
//    file's bookkeeping existed);
//  - Reference/recorded: the no-argument run as it is now, with the per-history bookkeeping;
//  - Seeded/threads:N: a --seed run on N threads (Philox streams, chunks, exact sums);
//  - StudyGeneral/regions:N: the same geometry as a study on the general transport (any slab,
//    surroundings, receptor), one thread, without regions and with ten (five ROIs, five VOIs).
// bench/study_speed.sh runs this program and prints the ratios the speed goals are about.
#include <benchmark/benchmark.h>

#include <memory>
#include <thread>

#include "common/film_region.h"
#include "simulator/input_data.h"
#include "simulator/study_run.h"
#include "simulator/study_runner.h"
#include "simulator/transport.h"
#include "simulator/uniform_generator.h"

namespace {

using namespace phantomrun;

// One benchmark iteration: 2x10^6 histories shared out over the spectrum as a run does. That is
// 123 chunks of 16384 histories, so two threads share them out within a chunk of each other; at
// 2x10^5 (13 chunks) one thread would run 7 chunks while the other ran 6, and the ratio of
// threads would measure that imbalance instead of the simulation's speed.
constexpr float HistoriesPerIteration = 2.0e6f;

const InputData& shippedInput() {
  static const InputData in = [] {
    InputData d;
    d.material = loadMaterialTable(PHANTOMRUN_DATA_DIR "/Water.mix");
    d.scatter = loadScatterTable(PHANTOMRUN_DATA_DIR "/Water.xfs");
    d.lead = loadLeadTable(PHANTOMRUN_DATA_DIR "/PbMus.dat");
    d.spectrum = loadSpectrumTable(PHANTOMRUN_BENCH_DATA_DIR "/B_FLUEN_80kV.dat");
    d.parameters.leadThickness = 1.0f;
    d.parameters.phantomThickness = 10.0f;
    d.parameters.fieldSize = 30.0f;
    d.parameters.ffd = 100.0f;
    d.parameters.histories = HistoriesPerIteration;
    return d;
  }();
  return in;
}

void referenceRun(benchmark::State& state, bool recorded) {
  const InputData& in = shippedInput();
  const auto tables = makeTransportTables(in);
  auto transport = std::make_unique<TransportState>();
  auto history =
      std::make_unique<HistoryTallies>(makeRegionMap(xray::FieldCellsFor(in.parameters.fieldSize)));
  if (recorded)
    transport->tallies.history = history.get();
  UniformGenerator generator;
  initialise(generator);
  UniformStream uniforms = streamFrom(generator);
  const HistoryPlan plan = planHistories(in.spectrum, in.parameters.histories);
  int64_t next = 0;
  for (auto _ : state) {
    for (std::size_t b = 0; b < plan.bins.size(); ++b) {
      const int32_t ib = plan.bins[b];
      const auto count = static_cast<int32_t>(plan.firstHistory[b + 1] - plan.firstHistory[b]);
      if (recorded)
        runRecordedBin(*tables, *transport, uniforms, ib, count, next);
      else
        runBin(*tables, *transport, uniforms, ib, count);
    }
  }
  history->endChunk();
  benchmark::DoNotOptimize(transport->tallies.film.cells.data());
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(plan.total()));
}

void BM_ReferencePlain(benchmark::State& state) {
  referenceRun(state, false);
}
BENCHMARK(BM_ReferencePlain)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReferenceRecorded(benchmark::State& state) {
  referenceRun(state, true);
}
BENCHMARK(BM_ReferenceRecorded)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Seeded(benchmark::State& state) {
  const InputData& in = shippedInput();
  const auto tables = makeTransportTables(in);
  const RegionMap regions = makeRegionMap(xray::FieldCellsFor(in.parameters.fieldSize));
  const HistoryPlan plan = planHistories(in.spectrum, in.parameters.histories);
  const auto threads = static_cast<int32_t>(state.range(0));
  uint64_t seed = 1;
  for (auto _ : state) {
    const ExactSums sums =
        runSeeded(*tables, plan, regions, seed++, threads, {0, plan.chunks()}, nullptr);
    benchmark::DoNotOptimize(sums.histories);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(plan.total()));
}
BENCHMARK(BM_Seeded)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_StudyGeneral(benchmark::State& state) {
  using namespace phantomrun::study;
  Study s;
  s.spectrumFile = PHANTOMRUN_BENCH_DATA_DIR "/B_FLUEN_80kV.dat";
  s.histories = HistoriesPerIteration;
  s.thickness = 10.0;
  s.fieldWidth = s.fieldHeight = 30.0;
  s.sourceToReceptor = 100.0;
  for (int i = 0; i < state.range(0) / 2; ++i) {
    const double x = -10.0 + 4.0 * i;
    s.regions.push_back({"roi" + std::to_string(i), false, {x, x + 2.0}, {-1.0, 1.0}, {}});
    s.regions.push_back(
        {"voi" + std::to_string(i), true, {-2.0, 2.0}, {-2.0, 2.0}, {2.0 * i, 2.0 * i + 2.0}});
  }
  const PreparedStudy p = prepareStudy(s, PHANTOMRUN_DATA_DIR);
  uint64_t seed = 1;
  for (auto _ : state) {
    const StudySums sums = runStudySeeded(*p.tables, p.plan, seed++, 1, nullptr);
    benchmark::DoNotOptimize(sums.histories);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(p.plan.total()));
}
BENCHMARK(BM_StudyGeneral)
    ->ArgName("regions")
    ->Arg(0)
    ->Arg(10)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
