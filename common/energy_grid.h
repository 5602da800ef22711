// The energy grid on which the spectrum calculator computes its spectra and the simulator
// draws its photon energies: bin i (1..300) stands for the photon energy 0.5 i keV. B_FLUEN.dat
// carries one line per bin, so both sides must agree on it.
#pragma once

namespace common {

// 300 bins of 0.5 keV reach 150 keV, the highest tube voltage the calculator accepts.
inline constexpr int kEnergyBins = 300;
// Half a keV: fine enough for the characteristic lines of tungsten to stand out.
inline constexpr double kBinWidthKeV = 0.5;

// The photon energy (keV) that bin `bin` stands for.
constexpr double BinEnergyKeV(int bin) {
  return kBinWidthKeV * bin;
}

}  // namespace common
