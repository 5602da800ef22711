// The window's link to the spectrum engine's operations.
#include "calculator/window.h"
#include "engine/attenuation_table.h"
#include "engine/calculation.h"
#include "engine/exchange_file.h"
#include "engine/material_file.h"

namespace calculator {

const EngineProcedures& SpectrumEngine() {
  static const EngineProcedures procedures{
      engine::LoadAttenuationTable,
      engine::CalculateSpectrum,
      engine::MatchInherentFiltration,
      [](const engine::ExchangeHeader& header, const engine::SpectrumResult& r) {
        return engine::WriteExchangeFile(engine::kExchangeFile, header, r.Photons, r.PhotonSum,
                                         r.PhotonPeak);
      },
      engine::ReadMaterialName,
      engine::ReadMaterialFile,
      engine::OptionalFilterAttenuation,
  };
  return procedures;
}

}  // namespace calculator
