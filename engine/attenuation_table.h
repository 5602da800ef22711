// The attenuation coefficient table Mus-KV.dat: tungsten, aluminium and copper linear
// attenuation coefficients and the air energy-absorption weight on the 0.5 keV grid.
#pragma once

#include <string>
#include <string_view>

#include "engine/shared_state.h"

namespace engine {

inline constexpr const char* kAttenuationTableFile = "Mus-KV.dat";

// Reads Mus-KV.dat from the working directory into MuTungsten, MuAluminum, MuCopper and
// MuAirEnergy (bins 1..300). On failure returns false and sets `error` to a message naming the
// file and the problem; the program cannot start without the table.
bool LoadAttenuationTable(SharedState& state, std::string& error);

// The parsing half of LoadAttenuationTable: reads the table from `content`, the whole text of
// the file `fileName` (named in messages only). A failed parse leaves the table as it was.
bool ParseAttenuationTable(std::string_view content, const std::string& fileName,
                           SharedState& state, std::string& error);

}  // namespace engine
