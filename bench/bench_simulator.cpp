// Histories per second of phantomrun's photon transport for an 80 kV constant-potential
// spectrum through 10 cm and 20 cm of water (30 cm field, FFD 100 cm, 1 mm lead), in two forms:
//  - shipped data: the committed Water.mix, Water.xfs and PbMus.dat with the 80 kV spectrum that
//    `fluencalc --kv 80` writes (bench/data/B_FLUEN_80kV.dat); this is the case of the speed goal;
//  - synthetic: physically shaped tables built in memory (power-law water coefficients, a
//    Kramers-like filtered spectrum), independent of any data file.
// The counter film_keV is the energy reaching the film per history: it falls with the water
// thickness and shows that each case really runs through its own slab.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numeric>

#include "simulator/input_data.h"
#include "simulator/transport.h"
#include "simulator/uniform_generator.h"

namespace {

using namespace phantomrun;

void setParameters(RunParameters& p, float waterThickness) {
  p.leadThickness = 1.0f;
  p.phantomThickness = waterThickness;
  p.fieldSize = 30.0f;
  p.ffd = 100.0f;
  // One benchmark iteration: 100000 histories shared out over the spectrum bins as a run does.
  p.histories = 1.0e5f;
}

InputData shippedInput(float waterThickness) {
  InputData in;
  in.material = loadMaterialTable(PHANTOMRUN_DATA_DIR "/Water.mix");
  in.scatter = loadScatterTable(PHANTOMRUN_DATA_DIR "/Water.xfs");
  in.lead = loadLeadTable(PHANTOMRUN_DATA_DIR "/PbMus.dat");
  in.spectrum = loadSpectrumTable(PHANTOMRUN_BENCH_DATA_DIR "/B_FLUEN_80kV.dat");
  setParameters(in.parameters, waterThickness);
  return in;
}

InputData syntheticInput(float waterThickness) {
  InputData in;
  MaterialTable& m = in.material;
  const float energies[] = {1, 2, 3, 4, 5, 6, 8, 10, 15, 20, 30, 40, 50, 60, 80, 100, 150, 200};
  m.density = 1.0f;
  m.rowCount = 18;
  for (int i = 1; i <= m.rowCount; ++i) {
    const double e = energies[i - 1];
    m.energy[i] = energies[i - 1];
    m.photoelectric[i] = static_cast<float>(4.9 * std::pow(e / 10.0, -3.0));
    m.coherent[i] = static_cast<float>(0.23 * std::pow(e / 10.0, -1.6));
    m.incoherent[i] = static_cast<float>(0.17 * std::pow(e / 40.0, e < 40 ? 0.05 : -0.1));
  }
  ScatterTable& s = in.scatter;
  for (int i = 1; i <= ScatterRows; ++i) {
    // x from 0 to 15 per Angstrom, denser at small x where the form factor lives.
    const double x = 15.0 * std::pow((i - 1) / 44.0, 2.0);
    s.x[i] = static_cast<float>(x);
    s.formFactor[i] = static_cast<float>(10.0 * std::exp(-(x / 0.4) * (x / 0.4)) + 1e-3);
    s.scatterFunction[i] = static_cast<float>(10.0 * (1.0 - std::exp(-std::pow(x / 0.5, 1.5))));
  }
  buildCumulativeTable(s);
  for (int i = 1; i <= SpectrumBins; ++i) {
    const double e = 0.5 * i;
    in.lead.lead[i] = static_cast<float>(90.8 * std::pow(e / 50.0, -2.7) * (e >= 88 ? 4.5 : 1.0));
    // Kramers' (kVp - E) / E, hardened by the inherent filtration.
    in.spectrum.weight[i] =
        e >= 80.0 ? 0.0f
                  : static_cast<float>((80.0 - e) / e * std::exp(-2.0 * std::pow(20.0 / e, 3)));
  }
  normaliseSpectrum(in.spectrum);
  setParameters(in.parameters, waterThickness);
  return in;
}

void runHistories(benchmark::State& state, const InputData& in) {
  const auto tables = makeTransportTables(in);
  auto transport = std::make_unique<TransportState>();
  UniformGenerator generator;
  initialise(generator);
  UniformStream uniforms = streamFrom(generator);
  int64_t histories = 0;
  for (auto _ : state) {
    for (int32_t ib = 2; ib <= in.spectrum.binLimit; ++ib) {
      const int32_t count = binPhotonCount(in.spectrum, in.parameters.histories, ib);
      if (count < 1)
        continue;
      runBin(*tables, *transport, uniforms, ib, count);
      histories += count;
    }
  }
  const auto& film = transport->tallies.film.cells;
  benchmark::DoNotOptimize(film.data());
  state.SetItemsProcessed(histories);
  state.counters["film_keV"] =
      std::accumulate(film.begin(), film.end(), 0.0) / static_cast<double>(histories);
  state.SetLabel("cm water; items/s = histories/s");
}

void BM_ShippedData(benchmark::State& state) {
  runHistories(state, shippedInput(static_cast<float>(state.range(0))));
}
BENCHMARK(BM_ShippedData)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

void BM_Synthetic(benchmark::State& state) {
  runHistories(state, syntheticInput(static_cast<float>(state.range(0))));
}
BENCHMARK(BM_Synthetic)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
