// The window's link to the spectrum engine's procedures.
#include "calculator/window.h"
#include "engine/attenuation_table.h"
#include "engine/calculation.h"
#include "engine/material_file.h"

namespace calculator {

const EngineProcedures& SpectrumEngine() {
  static const EngineProcedures procedures{
      engine::LoadAttenuationTable, engine::CalculateSpectrum, engine::MatchHvlAluminum,
      engine::MatchHvlCopper,       engine::ReadMaterialName,  engine::ReadMaterialFile,
      engine::StoreOptionalFilter,
  };
  return procedures;
}

}  // namespace calculator
