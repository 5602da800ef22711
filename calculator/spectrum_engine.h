// The engine operations the window runs, and the spectrum engine's own set of them.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/attenuation_table.h"
#include "engine/calculation.h"
#include "engine/exchange_file.h"
#include "engine/material_file.h"

namespace calculator {

// The engine operations the window runs. The program uses the spectrum engine itself
// (SpectrumEngine()); a test may stand in a scripted engine, for instance to make a
// calculation fail at a chosen point.
struct EngineProcedures {
  std::function<engine::Outcome<engine::Coefficients>()> LoadAttenuationTable;
  std::function<engine::Outcome<engine::SpectrumResult>(
      const engine::IrradiationConditions&, const engine::FilterSet&, const engine::Coefficients&,
      engine::DisplayQuantity)>
      CalculateSpectrum;
  std::function<engine::Outcome<engine::MatchedFiltration>(
      const engine::IrradiationConditions&, const engine::FilterSet&, const engine::Coefficients&,
      engine::Absorber, const std::string&)>
      MatchInherentFiltration;
  // Writes B_FLUEN.dat.
  std::function<std::optional<engine::Failure>(const engine::ExchangeHeader&,
                                               const engine::SpectrumResult&)>
      WriteExchangeFile;
  std::function<engine::Outcome<std::string>(const std::string&)> ReadMaterialName;
  std::function<engine::Outcome<engine::MaterialFile>(const std::string&)> ReadMaterialFile;
  std::function<engine::GridArray(const engine::MaterialFile&)> OptionalFilterAttenuation;
};

// The spectrum engine's own operations.
const EngineProcedures& SpectrumEngine();

}  // namespace calculator
