// Runs a fixed number of histories of one of phantomrun's three ways, on the shipped water and
// lead data with the 80 kV spectrum of bench/data (10 cm water, 30 cm field, FFD 100 cm, 1 mm
// lead), and nothing else: the program bench/history_cost.sh runs under callgrind to count the
// instructions per history of each part of the transport. Usage:
//   history_cost plain|recorded|seeded [histories]
//  - plain: the reference generator's transport alone;
//  - recorded: the same with the per-history bookkeeping of the companion file;
//  - seeded: a --seed run on one thread (Philox streams, chunks, exact sums).
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "common/film_region.h"
#include "input_data.h"
#include "study_run.h"
#include "transport.h"
#include "uniform_generator.h"

using namespace phantomrun;

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  const float histories = argc > 2 ? std::strtof(argv[2], nullptr) : 2.0e5f;
  if ((mode != "plain" && mode != "recorded" && mode != "seeded") || !(histories >= 1.0f)) {
    std::fprintf(stderr, "usage: history_cost plain|recorded|seeded [histories]\n");
    return 2;
  }
  InputData in;
  in.material = loadMaterialTable(PHANTOMRUN_DATA_DIR "/Water.mix");
  in.scatter = loadScatterTable(PHANTOMRUN_DATA_DIR "/Water.xfs");
  in.lead = loadLeadTable(PHANTOMRUN_DATA_DIR "/PbMus.dat");
  in.spectrum = loadSpectrumTable(PHANTOMRUN_BENCH_DATA_DIR "/B_FLUEN_80kV.dat");
  in.parameters.leadThickness = 1.0f;
  in.parameters.phantomThickness = 10.0f;
  in.parameters.fieldSize = 30.0f;
  in.parameters.ffd = 100.0f;
  in.parameters.histories = histories;
  const auto tables = makeTransportTables(in);
  const RegionMap regions = makeRegionMap(xray::FieldCellsFor(in.parameters.fieldSize));
  const HistoryPlan plan = planHistories(in.spectrum, in.parameters.histories);
  double film = 0.0;
  if (mode == "seeded") {
    const ExactSums sums = runSeeded(*tables, plan, regions, 1, 1, {0, plan.chunks()}, nullptr);
    for (int32_t c = 0; c < 2 * 200 * 200; ++c)
      film += toDouble(sums.sum[c]);
  } else {
    auto transport = std::make_unique<TransportState>();
    auto history = std::make_unique<HistoryTallies>(regions);
    if (mode == "recorded")
      transport->tallies.history = history.get();
    UniformGenerator generator;
    initialise(generator);
    UniformStream uniforms = streamFrom(generator);
    int64_t next = 0;
    for (std::size_t b = 0; b < plan.bins.size(); ++b) {
      const int32_t ib = plan.bins[b];
      const auto count = static_cast<int32_t>(plan.firstHistory[b + 1] - plan.firstHistory[b]);
      if (mode == "recorded")
        runRecordedBin(*tables, *transport, uniforms, ib, count, next);
      else
        runBin(*tables, *transport, uniforms, ib, count);
    }
    history->endChunk();
    for (const float cell : transport->tallies.film.cells)
      film += cell;
  }
  std::printf("%s: %llu histories, film %.6g keV per history\n", mode.c_str(),
              static_cast<unsigned long long>(plan.total()),
              film / static_cast<double>(plan.total()));
  return 0;
}
