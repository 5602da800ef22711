// Material attenuation files (.mix, .ele): a material's name, density and a table of mass
// attenuation coefficients against photon energy; read by the calculator as optional filters.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/failure.h"
#include "engine/grid.h"

namespace engine {

// The calculator reads at most this many energy rows.
inline constexpr int kMaterialMaxRows = 110;

struct MaterialRow {
  double Energy = 0.0;         // MeV
  double Coherent = 0.0;       // cm^2/g
  double Incoherent = 0.0;     // cm^2/g
  double Photoelectric = 0.0;  // cm^2/g
  double Total = 0.0;          // (Coherent + Incoherent) + Photoelectric
};

struct MaterialFile {
  std::string Name;      // line 1 as read, without the line end
  double Density = 0.0;  // g/cm^3
  int RowCount = 0;
  std::vector<MaterialRow> Rows;  // Rows[1..RowCount]; Rows[0] unused
};

// Reads line 1 of a material file (the material name); the failure when the file cannot be
// opened or read or is empty.
Outcome<std::string> ReadMaterialName(const std::string& fileName);

// Reads a whole material file and checks the content rules the interpolation relies on. The
// failure names the file and the line when the file breaks them.
Outcome<MaterialFile> ReadMaterialFile(const std::string& fileName);

// The parsing half of ReadMaterialFile: `content` is the whole text of the file `fileName`
// (named in failures only).
Outcome<MaterialFile> ParseMaterialFile(std::string_view content, const std::string& fileName);

// The linear attenuation coefficient (1/cm) of the material at bins 1 ... 300: log-log
// interpolation of Total at every integer keV, odd bins the mean of their even neighbours,
// bin 1 = bin 2.
GridArray OptionalFilterAttenuation(const MaterialFile& material);

}  // namespace engine
