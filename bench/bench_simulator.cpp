// Histories per second of phantomrun's photon transport for an 80 kV constant-potential
// spectrum through 10 cm and 20 cm of water (30 cm field, FFD 100 cm, 1 mm lead). The inputs
// are synthetic but physically shaped (power-law water coefficients, a Kramers-like filtered
// spectrum), built in memory so that the benchmark needs no data files.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "input_data.h"
#include "transport.h"
#include "uniform_generator.h"

namespace {

using namespace phantomrun;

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
  in.parameters.leadThickness = 1.0f;
  in.parameters.phantomThickness = waterThickness;
  in.parameters.fieldSize = 30.0f;
  in.parameters.ffd = 100.0f;
  in.parameters.histories = 1.0e5f;
  return in;
}

// One iteration: 100000 histories shared out over the spectrum bins as a run does.
void BM_HistoriesThroughWater(benchmark::State& state) {
  const InputData in = syntheticInput(static_cast<float>(state.range(0)));
  const auto tables = makeTransportTables(in);
  auto transport = std::make_unique<TransportState>();
  UniformGenerator generator;
  initialise(generator);
  int64_t histories = 0;
  for (auto _ : state) {
    for (int32_t ib = 2; ib <= in.spectrum.binLimit; ++ib) {
      const int32_t count = binPhotonCount(in.spectrum, in.parameters.histories, ib);
      if (count < 1)
        continue;
      runBin(*tables, *transport, generator, ib, count);
      histories += count;
    }
  }
  benchmark::DoNotOptimize(transport->tallies.film.cells.data());
  state.SetItemsProcessed(histories);
  state.SetLabel("cm water; items/s = histories/s");
}
BENCHMARK(BM_HistoriesThroughWater)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
