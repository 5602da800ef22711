// The energy grid of the calculator (common/energy_grid.h, shared with the simulator) under
// the engine's names: bin i (1 ... 300) stands for the photon energy 0.5 i keV, given by
// common::BinEnergyKeV. Arrays keep an element 0 that is never used, so that the bin number is
// the index.
#pragma once

#include <array>

#include "common/energy_grid.h"

namespace engine {

inline constexpr int kBinCount = common::kEnergyBins;

using GridArray = std::array<double, kBinCount + 1>;

}  // namespace engine
