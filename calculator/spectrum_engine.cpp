// The window's link to the spectrum engine's operations.
#include "calculator/spectrum_engine.h"

namespace calculator {

// Built once, on the first call (a function-local static); every later call returns the same set,
// so references to it stay valid.
const EngineProcedures& SpectrumEngine() {
  static const EngineProcedures procedures{
      engine::LoadAttenuationTable,
      engine::CalculateSpectrum,
      engine::MatchInherentFiltration,
      [](const engine::ExchangeHeader& header, const engine::SpectrumResult& r) {
        // Adapts the window's two-argument write: the engine gets the fixed exchange file name and
        // only the result's photons, their sum and peak.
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
