// Benchmarks of the spectrum engine: one Calculate at the heaviest setting (150 kV single-phase:
// 45 waveform samples of up to 44 551 continuum terms) and HVL matchings that need about 50
// trial filtrations. Goals on one core: a calculation <= 20 ms, a 50-step matching <= 200 ms.
//
// The attenuation table is the smooth synthetic one of the engine tests: the work per call is
// the same for any table, since every term is evaluated whatever its value.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>

#include "calculator/editions/edition.h"
#include "engine/calculation.h"
#include "engine/filtration.h"
#include "engine/tests/synthetic_attenuation.h"
#include "engine/text_number.h"
#include "engine/tube_spectrum.h"
#include "engine/window_port.h"

namespace {

// The window reduced to its boxes.
class BenchWindow : public engine::WindowPort {
 public:
  BenchWindow() {
    texts_ = {{"Text1", "100"}, {"Text2", "2.5"}, {"Text3", "0"},
              {"Text4", "0"},   {"Text5", "12"},  {"Text13", ""}};
  }
  std::string Text(std::string_view box) override { return texts_[std::string(box)]; }
  void SetText(std::string_view box, const std::string& text) override {
    texts_[std::string(box)] = text;
  }
  void ProcessPendingEvents() override {}
  void PlotSpectrum(engine::SharedState&) override {}
  const engine::ExchangeHeaderLabels& HeaderLabels() override { return editions::English().Header; }
  void ReportFailure(const std::string& message) override { failure = message; }
  std::string failure;

 private:
  std::map<std::string, std::string> texts_;
};

// The engine writes B_FLUEN.dat by its bare name: work in a scratch directory.
void EnterScratchDirectory() {
  static const bool entered = [] {
    const auto dir = std::filesystem::temp_directory_path() / "bench_engine";
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    return true;
  }();
  (void)entered;
}

engine::SharedState NewState(int rectification) {
  engine::SharedState state;
  engine::testing::FillSyntheticTable(state);
  state.DisplayQuantity = engine::kPhotonNumber;
  state.RectificationCode = rectification;
  return state;
}

void BM_CalculateSpectrum150kVSinglePhase(benchmark::State& bench) {
  EnterScratchDirectory();
  engine::SharedState state = NewState(3);
  BenchWindow window;
  window.SetText("Text1", "150");
  for (auto _ : bench) {
    if (!engine::CalculateSpectrum(state, window))
      bench.SkipWithError(window.failure.c_str());
    benchmark::DoNotOptimize(state.Spectrum.data());
  }
}
BENCHMARK(BM_CalculateSpectrum150kVSinglePhase)->Unit(benchmark::kMillisecond);

// The model alone, the bulk of a calculation.
void BM_TubeSpectrum150kVSinglePhase(benchmark::State& bench) {
  engine::SharedState state = NewState(3);
  for (auto _ : bench) {
    state.Spectrum.fill(0.0);
    engine::ComputeTubeSpectrum(state, 150, 12, 3);
    benchmark::DoNotOptimize(state.Spectrum.data());
  }
}
BENCHMARK(BM_TubeSpectrum150kVSinglePhase)->Unit(benchmark::kMillisecond);

// A matching from the typed 2.5 mm to the measured HVL of 7.45 mm inherent filtration
// (100 kV constant potential): 50 trial steps of 0.1 mm, then the final calculation.
void BenchMatching(benchmark::State& bench, engine::Absorber absorber) {
  EnterScratchDirectory();
  engine::SharedState state = NewState(1);
  constexpr double kTargetInherentCm = 0.745;
  engine::ComputeTubeSpectrum(state, 100, 12, 1);
  engine::ApplyFiltration(state, state.Spectrum, state.FilteredSpectrum, 100, kTargetInherentCm, 0,
                          0);
  const std::optional<double> hvl =
      engine::HalfValueLayer(state, state.FilteredSpectrum, 100, absorber, state.HvlWork);
  if (!hvl) {
    bench.SkipWithError("no HVL at the target filtration");
    return;
  }
  const bool aluminum = absorber == engine::Absorber::Aluminum;
  char measured[64];
  std::snprintf(measured, sizeof measured, "%.17g", aluminum ? *hvl * 10 : *hvl);

  BenchWindow window;
  window.SetText("Text13", measured);
  for (auto _ : bench) {
    window.SetText("Text2", "2.5");
    const bool done =
        aluminum ? engine::MatchHvlAluminum(state, window) : engine::MatchHvlCopper(state, window);
    if (!done)
      bench.SkipWithError(window.failure.c_str());
  }
  // Trial steps taken: one per 0.1 mm between the typed and the matched filtration.
  bench.counters["trial_steps"] =
      std::ceil((engine::TextToNumber(window.Text("Text2")) - 2.5) / 0.1);
}

void BM_MatchHvlAluminum50Steps(benchmark::State& bench) {
  BenchMatching(bench, engine::Absorber::Aluminum);
}
BENCHMARK(BM_MatchHvlAluminum50Steps)->Unit(benchmark::kMillisecond);

void BM_MatchHvlCopper50Steps(benchmark::State& bench) {
  BenchMatching(bench, engine::Absorber::Copper);
}
BENCHMARK(BM_MatchHvlCopper50Steps)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
