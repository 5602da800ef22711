// The physical constants of the transport in the precision the run uses them. A header of its
// own, so that the loaders can check their tables against them without the transport.
#pragma once

namespace phantomrun {

constexpr double ElectronRestEnergy = 511.0;  // keV, m c^2 of the electron
constexpr float Hc = 12.4f;      // keV Angstrom: wavelength = hc / E (stored as 12.3999996)
constexpr float Pi = 3.141592f;  // as the angle formulas use it (stored as 3.1415920)

// Below this energy (keV) a photon is no longer tracked: it deposits its energy where it is.
constexpr float LowEnergyCutOff = 5.0f;

}  // namespace phantomrun
