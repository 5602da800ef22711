// The energy grid of the calculator: 300 bins of 0.5 keV. Bin i (1 ... 300) stands for the
// photon energy 0.5 i keV; arrays keep an element 0 that is never used, so that the bin number
// is the index.
#pragma once

#include <array>

namespace engine {

// Number of energy bins: 0.5 keV ... 150 keV, the highest tube voltage of the model.
inline constexpr int kBinCount = 300;
// Width of one energy bin in keV.
inline constexpr double kBinWidthKeV = 0.5;

using GridArray = std::array<double, kBinCount + 1>;

// Photon energy of a bin in keV: 0.5 i (bin 300 is 150 keV).
constexpr double BinEnergy(int bin) {
  return kBinWidthKeV * bin;
}

}  // namespace engine
