/*
 * Builds the engine procedures that Harness hands to its Window. Each procedure is a lambda over
 * the ScriptedEngine's fields, so a test chooses the next outcome by setting LoadSucceeds,
 * NextSpectrum, CalculationFailure, MatchReaches or Materials. It then reads back how many
 * calculations and matches ran. Tent and Material build the values those fields take.
 */
#include "calculator/tests/scripted_window.h"

#include <algorithm>
#include <cstdlib>

namespace calculator::testing {

// Every lambda captures this, so the ScriptedEngine must outlive the returned procedures. Harness
// declares scripted before procedures and window, so that order holds there.
EngineProcedures ScriptedEngine::Procedures() {
  EngineProcedures p;
  p.LoadAttenuationTable = [this]() -> engine::Outcome<engine::Coefficients> {
    if (!LoadSucceeds) {
      return engine::Failure{.Reason = engine::FailureReason::FileCannotBeOpened,
                             .File = "Mus-KV.dat"};
    }
    return engine::Coefficients{};
  };
  p.CalculateSpectrum =
      [this](const engine::IrradiationConditions&, const engine::FilterSet&,
             const engine::Coefficients&,
             engine::DisplayQuantity quantity) -> engine::Outcome<engine::SpectrumResult> {
    ++Calculations;
    engine::SpectrumResult result;
    result.Quantity = quantity;
    // Bins 1 to kBinCount are copied. For Tent(1.0) the largest bin is 1.0 at bin 100, and that
    // value becomes DisplayMaximum.
    for (int i = 1; i <= engine::kBinCount; ++i) {
      result.Display[i] = NextSpectrum[i];
      result.DisplayMaximum = std::max(result.DisplayMaximum, NextSpectrum[i]);
    }
    // These HVLs are fixed whatever the inputs, and the tests expect them as "2.345" and "0.123".
    result.HvlAluminumMm = 2.345;
    result.HvlCopperMm = 0.123;
    return result;
  };
  p.MatchInherentFiltration =
      [this](const engine::IrradiationConditions&, const engine::FilterSet&,
             const engine::Coefficients&, engine::Absorber absorber,
             const std::string& measured) -> engine::Outcome<engine::MatchedFiltration> {
    // The call is counted before the reach check, so a refused match still counts.
    ++(absorber == engine::Absorber::Aluminum ? AluminumMatches : CopperMatches);
    if (!MatchReaches) {
      return engine::Failure{.Reason = engine::FailureReason::AluminumHvlUnreachable,
                             .Text = measured};
    }
    return engine::MatchedFiltration{1.234};
  };
  p.WriteExchangeFile = [this](const engine::ExchangeHeader&,
                               const engine::SpectrumResult&) -> std::optional<engine::Failure> {
    // The write fails only when BeforePlot is chosen.
    if (CalculationFailure == Failure::BeforePlot) {
      return engine::Failure{.Reason = engine::FailureReason::FileNotReplaced,
                             .File = "B_FLUEN.dat",
                             .Detail = "B_FLUEN.dat: cannot write the file"};
    }
    return std::nullopt;
  };
  p.ReadMaterialName = [this](const std::string& file) -> engine::Outcome<std::string> {
    auto it = Materials.find(file);
    // A file name missing from Materials fails with that file named.
    if (it == Materials.end()) {
      return engine::Failure{.Reason = engine::FailureReason::FileCannotBeOpened, .File = file};
    }
    return it->second.Name;
  };
  p.ReadMaterialFile = [this](const std::string& file) -> engine::Outcome<engine::MaterialFile> {
    auto it = Materials.find(file);
    if (it == Materials.end()) {
      return engine::Failure{
          .Reason = engine::FailureReason::MaterialEnergyDecreases, .File = file, .Line = 5};
    }
    return it->second;
  };
  p.OptionalFilterAttenuation = [](const engine::MaterialFile& material) {
    engine::GridArray attenuation{};
    for (int i = 1; i <= engine::kBinCount; ++i) {
      // The attenuation is flat and equal to the density, for example 2.7 in every bin for
      // Material().
      attenuation[i] = material.Density;
    }
    return attenuation;
  };
  return p;
}

engine::GridArray Tent(double peak, int peakBin) {
  engine::GridArray spectrum{};
  for (int i = 1; i <= engine::kBinCount; ++i) {
    // For Tent(1.0), bin 100 gives 1.0, bin 150 gives 0.5 and bin 1 gives 0.01. Bins from 200 on
    // come out negative before the max turns them into 0.
    spectrum[i] = std::max(0.0, peak * (1.0 - std::abs(i - peakBin) / 100.0));
  }
  return spectrum;
}

engine::MaterialFile Material(const std::string& name) {
  engine::MaterialFile material;
  material.Name = name;
  material.Density = 2.7;
  return material;
}

}  // namespace calculator::testing
