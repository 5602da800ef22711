// The attenuation coefficient table Mus-KV.dat: tungsten, aluminium and copper linear
// attenuation coefficients and the air energy-absorption weight on the 0.5 keV grid.
#pragma once

#include <string>
#include <string_view>

#include "engine/failure.h"
#include "engine/grid.h"

namespace engine {

inline constexpr const char* kAttenuationTableFile = "Mus-KV.dat";

// The loaded table, bins 1 ... 300. Loaded once at start; every calculation reads it.
struct Coefficients {
  GridArray Tungsten{};   // linear attenuation coefficient of the anode, 1/cm
  GridArray Aluminum{};   // 1/cm
  GridArray Copper{};     // 1/cm
  GridArray AirEnergy{};  // energy-absorption coefficient of air, the exposure weight
};

// Reads Mus-KV.dat from the working directory. The failure names the file and the problem; the
// calculator cannot start without the table.
Outcome<Coefficients> LoadAttenuationTable();
// The same from a file of another name or in another folder.
Outcome<Coefficients> LoadAttenuationTableFrom(const std::string& fileName);

// The parsing half of LoadAttenuationTable: reads the table from `content`, the whole text of
// the file `fileName` (named in failures only).
Outcome<Coefficients> ParseAttenuationTable(std::string_view content, const std::string& fileName);

}  // namespace engine
