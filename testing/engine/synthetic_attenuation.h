// A smooth synthetic attenuation table for tests and benchmarks: power laws of the right size
// for tungsten, aluminium, copper and the air energy absorption, with the tungsten K edge
// (69.5 keV) and the copper K edge (8.98 keV) as jumps. Not physics data: it only has to behave
// like it (falling with energy, positive, realistic magnitudes), so that spectra, HVLs and
// matching searches take realistic paths.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>

#include "common/energy_grid.h"
#include "engine/attenuation_table.h"
#include "engine/grid.h"

namespace engine::testing {

struct SyntheticRow {
  double Tungsten, Aluminum, Copper, AirEnergy;  // 1/cm, 1/cm, 1/cm, cm^2/g
};

inline SyntheticRow SyntheticCoefficients(double energyKeV) {
  const double x = energyKeV / 10.0;
  SyntheticRow row;
  const double tungsten_edge = energyKeV >= 69.5 ? 4.0 : 1.0;
  row.Tungsten = 19.3 * (96.0 * std::pow(x, -2.2) * tungsten_edge + 0.05);
  row.Aluminum = 2.7 * (26.0 * std::pow(x, -2.9) + 0.15);
  const double copper_edge = energyKeV >= 8.98 ? 1.0 : 0.125;
  row.Copper = 8.96 * (216.0 * std::pow(x, -2.75) * copper_edge + 0.15);
  row.AirEnergy = 4.6 * std::pow(x, -3.0) + 0.02;
  return row;
}

// The four arrays of the table, filled directly.
inline Coefficients SyntheticTable() {
  Coefficients table;
  for (int i = 1; i <= kBinCount; ++i) {
    const SyntheticRow row = SyntheticCoefficients(common::BinEnergyKeV(i));
    table.Tungsten[i] = row.Tungsten;
    table.Aluminum[i] = row.Aluminum;
    table.Copper[i] = row.Copper;
    table.AirEnergy[i] = row.AirEnergy;
  }
  return table;
}

// The same table as the text of a Mus-KV.dat file, one record of five numbers per line. The
// numbers are written with 17 significant digits so that loading gives exactly the values of
// SyntheticTable.
inline std::string SyntheticTableText() {
  std::string text;
  char line[160];
  for (int i = 1; i <= kBinCount; ++i) {
    const SyntheticRow row = SyntheticCoefficients(common::BinEnergyKeV(i));
    std::snprintf(line, sizeof line, "%.1f %.17g %.17g %.17g %.17g\r\n", common::BinEnergyKeV(i),
                  row.Tungsten, row.Aluminum, row.Copper, row.AirEnergy);
    text += line;
  }
  return text;
}

}  // namespace engine::testing
