// Benchmarks of the spectrum engine: one Calculate at the heaviest setting (150 kV single-phase:
// 45 waveform samples of up to 44 551 continuum terms) and HVL matchings that need about 50
// trial filtrations. Goals on one core: a calculation <= 20 ms, a 50-step matching <= 200 ms.
// Each calculation writes B_FLUEN.dat, as the Calculate button does.
//
// The attenuation table is the smooth synthetic one of the engine tests: the work per call is
// the same for any table, since every term is evaluated whatever its value.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "calculator/editions/texts.h"
#include "engine/attenuation_table.h"
#include "engine/beam_quality.h"
#include "engine/calculation.h"
#include "engine/exchange_file.h"
#include "engine/filtration.h"
#include "engine/text_number.h"
#include "engine/tube_spectrum.h"
#include "testing/engine/synthetic_attenuation.h"

namespace {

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

// The main window's start-up texts: 100 kV, 12 degrees, 2.5 mm Al, no added filters.
const engine::TypedConditions kStartUp = engine::StartUpConditions();

// What the Calculate button does with the conditions: calculate, then write B_FLUEN.dat. The
// failure's reason, or nothing.
std::optional<engine::FailureReason> CalculateAndWrite(
    const engine::IrradiationConditions& conditions, const engine::Coefficients& table) {
  const engine::FilterSet no_filters;
  const engine::Outcome<engine::SpectrumResult> outcome = engine::CalculateSpectrum(
      conditions, no_filters, table, engine::DisplayQuantity::PhotonNumber);
  if (!outcome)
    return outcome.Problem().Reason;
  const engine::SpectrumResult& r = outcome.Value();
  const engine::ExchangeHeader header =
      engine::BuildExchangeHeader(editions::EnglishTexts().Header, conditions, no_filters);
  if (auto unwritten = engine::WriteExchangeFile(engine::kExchangeFile, header, r.Photons,
                                                 r.PhotonSum, r.PhotonPeak)) {
    return unwritten->Reason;
  }
  benchmark::DoNotOptimize(r.Display.data());
  return std::nullopt;
}

void BM_CalculateSpectrum150kVSinglePhase(benchmark::State& bench) {
  EnterScratchDirectory();
  const engine::Coefficients table = engine::testing::SyntheticTable();
  engine::TypedConditions typed = kStartUp;
  typed.TubeVoltage = "150";
  for (auto _ : bench) {
    const engine::IrradiationConditions conditions =
        engine::ReadConditions(typed, engine::Rectification::SinglePhaseFullWave);
    if (CalculateAndWrite(conditions, table))
      bench.SkipWithError("the calculation failed");
  }
}
BENCHMARK(BM_CalculateSpectrum150kVSinglePhase)->Unit(benchmark::kMillisecond);

// The model alone, the bulk of a calculation.
void BM_TubeSpectrum150kVSinglePhase(benchmark::State& bench) {
  const engine::Coefficients table = engine::testing::SyntheticTable();
  for (auto _ : bench) {
    const engine::GridArray spectrum = engine::ComputeTubeSpectrum(
        table.Tungsten, 150, 12, engine::Rectification::SinglePhaseFullWave);
    benchmark::DoNotOptimize(spectrum.data());
  }
}
BENCHMARK(BM_TubeSpectrum150kVSinglePhase)->Unit(benchmark::kMillisecond);

// A matching from the typed 2.5 mm to the measured HVL of 7.45 mm inherent filtration
// (100 kV constant potential): 50 trial steps of 0.1 mm, then the final calculation.
void BenchMatching(benchmark::State& bench, engine::Absorber absorber) {
  EnterScratchDirectory();
  const engine::Coefficients table = engine::testing::SyntheticTable();
  const engine::FilterSet no_filters;
  constexpr double kTargetInherentCm = 0.745;
  const engine::GridArray unfiltered = engine::ComputeTubeSpectrum(
      table.Tungsten, 100, 12, engine::Rectification::ConstantPotential);
  const std::optional<double> hvl = engine::HalfValueLayer(
      table, engine::ApplyFiltration(table, no_filters, unfiltered, 100, kTargetInherentCm, 0, 0),
      100, absorber);
  if (!hvl) {
    bench.SkipWithError("no HVL at the target filtration");
    return;
  }
  const bool aluminum = absorber == engine::Absorber::Aluminum;
  char measured[64];
  std::snprintf(measured, sizeof measured, "%.17g", aluminum ? *hvl * 10 : *hvl);

  std::string matched_text;
  for (auto _ : bench) {
    engine::TypedConditions typed = kStartUp;
    const engine::IrradiationConditions conditions =
        engine::ReadConditions(typed, engine::Rectification::ConstantPotential);
    const engine::Outcome<engine::MatchedFiltration> matched =
        engine::MatchInherentFiltration(conditions, no_filters, table, absorber, measured);
    if (!matched || !matched.Value().InherentFilterMm) {
      bench.SkipWithError("the matching failed");
      break;
    }
    typed.InherentFilter = engine::MatchedFiltrationText(*matched.Value().InherentFilterMm);
    matched_text = typed.InherentFilter;
    if (CalculateAndWrite(engine::ReadConditions(typed, engine::Rectification::ConstantPotential),
                          table)) {
      bench.SkipWithError("the final calculation failed");
    }
  }
  // Trial steps taken: one per 0.1 mm between the typed and the matched filtration.
  bench.counters["trial_steps"] = std::ceil((engine::TextToNumber(matched_text) - 2.5) / 0.1);
}

void BM_MatchHvlAluminum50Steps(benchmark::State& bench) {
  BenchMatching(bench, engine::Absorber::Aluminum);
}
BENCHMARK(BM_MatchHvlAluminum50Steps)->Unit(benchmark::kMillisecond);

void BM_MatchHvlCopper50Steps(benchmark::State& bench) {
  BenchMatching(bench, engine::Absorber::Copper);
}
BENCHMARK(BM_MatchHvlCopper50Steps)->Unit(benchmark::kMillisecond);

// What a Python script's `Spectrum(kv=80)` followed by `hvl("Al")`, `hvl("Cu")` asks of the
// engine (bench/python_speed.py compares the two), with the shipped table; and the same with
// every beam-quality figure.
void BenchSpectrum80kV(benchmark::State& bench, bool allFigures) {
  const engine::Outcome<engine::Coefficients> table =
      engine::LoadAttenuationTableFrom(std::string(ENGINE_DATA_DIR) + "/Mus-KV.dat");
  if (!table) {
    bench.SkipWithError("no Mus-KV.dat");
    return;
  }
  const engine::FilterSet no_filters;
  for (auto _ : bench) {
    engine::TypedConditions typed = kStartUp;
    typed.TubeVoltage = "80";
    const engine::IrradiationConditions conditions =
        engine::ReadConditions(typed, engine::Rectification::ConstantPotential);
    const engine::Outcome<engine::SpectrumResult> outcome = engine::CalculateSpectrum(
        conditions, no_filters, table.Value(), engine::DisplayQuantity::PhotonNumber);
    if (!outcome) {
      bench.SkipWithError("the calculation failed");
      break;
    }
    double hvls = *outcome.Value().HvlAluminumMm + *outcome.Value().HvlCopperMm;
    if (allFigures) {
      const engine::BeamQualityFigures figures = engine::ComputeBeamQualityFigures(
          table.Value(), outcome.Value().Photons, 80, outcome.Value().HvlAluminumMm,
          outcome.Value().HvlCopperMm);
      hvls += *figures.SecondHvlAluminumMm + *figures.EffectiveEnergyKeV;
    }
    benchmark::DoNotOptimize(hvls);
  }
}

void BM_SpectrumWithHvls80kV(benchmark::State& bench) {
  BenchSpectrum80kV(bench, false);
}
BENCHMARK(BM_SpectrumWithHvls80kV)->Unit(benchmark::kMicrosecond);

void BM_SpectrumWithBeamQuality80kV(benchmark::State& bench) {
  BenchSpectrum80kV(bench, true);
}
BENCHMARK(BM_SpectrumWithBeamQuality80kV)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
