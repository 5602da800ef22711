// Material attenuation files (.mix, .ele): a material's name, density and a table of mass
// attenuation coefficients against photon energy; read by the calculator as optional filters.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/shared_state.h"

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

// Reads line 1 of a material file (the material name). False with `error` set when the file
// cannot be opened or read.
bool ReadMaterialName(const std::string& fileName, std::string& name, std::string& error);

// Reads a whole material file and checks the content rules the interpolation relies on.
// False with `error` naming the file and the line when the file breaks them.
bool ReadMaterialFile(const std::string& fileName, MaterialFile& material, std::string& error);

// The parsing half of ReadMaterialFile: `content` is the whole text of the file `fileName`
// (named in messages only).
bool ParseMaterialFile(std::string_view content, const std::string& fileName,
                       MaterialFile& material, std::string& error);

// Fills FilterAttenuation[slot][1..300] from the material (log-log interpolation of Total at
// every integer keV, odd bins the mean of their even neighbours, bin 1 = bin 2).
void StoreOptionalFilter(SharedState& state, const MaterialFile& material, int slot);

}  // namespace engine
