// From the unfiltered tube spectrum to what the user sees: filtration into relative photon
// numbers, conversion to exposure or energy, and the half-value layers of the beam.
#pragma once

#include <optional>

#include "engine/shared_state.h"

namespace engine {

// Display quantities (DisplayQuantity).
inline constexpr int kPhotonNumber = 1;
inline constexpr int kExposure = 2;
inline constexpr int kEnergy = 3;

// Filters the spectrum `source` into `target` (which may be the same array) for bins
// 2 ... floor(2 kVp): the optional filters of the state, aluminium tAl + tInh and copper tCu
// (all in cm), then divides by the photon energy so that the result is the relative photon
// number per bin. Other bins of `target` are left as they are.
void ApplyFiltration(const SharedState& state, const GridArray& source, GridArray& target,
                     double kvp, double tInh, double tAl, double tCu);

// Peak (starting from 0) and sum (in increasing bin order) over bins 2 ... floor(2 kVp).
double SpectrumPeak(const GridArray& spectrum, double kvp);
double SpectrumSum(const GridArray& spectrum, double kvp);

// Converts state.Spectrum in place from photon number to exposure (2) or energy (3) and
// recomputes PlotMaximum; photon number (1) leaves both as they are.
void ToDisplayQuantity(SharedState& state, int displayQuantity, double kvp);

// The absorbers of the half-value-layer searches.
enum class Absorber { Aluminum, Copper };

struct AbsorberSteps {
  double Step;  // cm of absorber per step
  int Count;    // number of steps
};
// Aluminium: 300 steps of 0.01 cm (30 mm); copper: 1000 steps of 0.001 cm (10 mm).
AbsorberSteps StepsOf(Absorber absorber);

// Fills TransmissionCurve[1 ... K] with the percentage of the exposure of the photon-number
// spectrum left after k absorber steps, using `work` as the attenuated exposure spectrum.
// False when the weighted sums are zero or not finite (no exposure to halve).
bool ComputeTransmissionCurve(SharedState& state, const GridArray& photons, double kvp,
                              Absorber absorber, GridArray& work);

// Thickness, in steps of 0.01 (cm of aluminium / mm of copper), at which the transmission curve
// first falls to `percent` (log interpolation between the two entries around the crossing).
// Empty when there is no crossing within the K steps or the logarithm is undefined there.
std::optional<double> ThicknessAtTransmission(const SharedState& state, Absorber absorber,
                                              double percent);

// Half-value layer of the photon-number spectrum: cm of aluminium or mm of copper. Empty when
// it cannot be found (no 50 % crossing within 30 mm Al / 10 mm Cu, zero weighted sums, a zero
// transmission at the crossing). Writes `work` and TransmissionCurve.
std::optional<double> HalfValueLayer(SharedState& state, const GridArray& photons, double kvp,
                                     Absorber absorber, GridArray& work);

// Beam-quality figures beyond the first HVL, in the units of HalfValueLayer, by the same
// exposure weighting and transmission curve. Each is empty when it cannot be found.
struct BeamQuality {
  std::optional<double> FirstHvl;
  std::optional<double> SecondHvl;    // from 50 % to 25 % transmission
  std::optional<double> Homogeneity;  // first HVL / second HVL
  std::optional<double> MeanEnergy;   // exposure-weighted mean photon energy, keV
};
BeamQuality ComputeBeamQuality(SharedState& state, const GridArray& photons, double kvp,
                               Absorber absorber, GridArray& work);

}  // namespace engine
