// From the unfiltered tube spectrum to what the user sees: filtration into relative photon
// numbers, conversion to exposure or energy, and the half-value layers of the beam.
#pragma once

#include <array>
#include <optional>

#include "engine/attenuation_table.h"
#include "engine/filter_set.h"
#include "engine/grid.h"

namespace engine {

// The quantity a spectrum is shown in.
enum class DisplayQuantity {
  PhotonNumber = 1,  // relative photon number per bin
  Exposure = 2,      // photon number weighted by energy and the air's energy absorption
  Energy = 3,        // photon number weighted by energy
};

// The spectrum `source` filtered in bins 2 ... floor(2 kVp): the optional filters, aluminium
// tAl + tInh and copper tCu (all in cm), then divided by the photon energy so that the result is
// the relative photon number per bin. Other bins are 0.
GridArray ApplyFiltration(const Coefficients& coefficients, const FilterSet& filters,
                          const GridArray& source, double kvp, double tInh, double tAl, double tCu);

// Peak (starting from 0) and sum (in increasing bin order) over bins 2 ... floor(2 kVp).
double SpectrumPeak(const GridArray& spectrum, double kvp);
double SpectrumSum(const GridArray& spectrum, double kvp);

// The photon-number spectrum converted to exposure or energy in bins 2 ... floor(2 kVp); photon
// number leaves it as it is.
GridArray ToDisplayQuantity(const Coefficients& coefficients, const GridArray& photons,
                            DisplayQuantity quantity, double kvp);

// The absorbers of the half-value-layer searches.
enum class Absorber { Aluminum, Copper };

struct AbsorberSteps {
  double Step;  // cm of absorber per step
  int Count;    // number of steps
};
// Aluminium: 300 steps of 0.01 cm (30 mm); copper: 1000 steps of 0.001 cm (10 mm).
AbsorberSteps StepsOf(Absorber absorber);

// Entries 1 ... 1000 of a transmission curve (1000 copper steps at most); [0] unused.
inline constexpr int kTransmissionSteps = 1000;
using TransmissionCurve = std::array<double, kTransmissionSteps + 1>;

// The percentage of the exposure of the photon-number spectrum left after k absorber steps,
// entries 1 ... K. Empty when the weighted sums are zero or not finite (no exposure to halve).
// The steps stop at the first entry k >= 2 at or below `stopAtPercent` (the later entries stay
// 0): a search for that percentage or a higher one never reads past it, and the matching, which
// computes hundreds of half-value layers, is spared the steps behind the crossing.
std::optional<TransmissionCurve> ComputeTransmissionCurve(const Coefficients& coefficients,
                                                          const GridArray& photons, double kvp,
                                                          Absorber absorber,
                                                          double stopAtPercent = 0.0);

// Thickness, in steps of 0.01 (cm of aluminium / mm of copper), at which the transmission curve
// first falls to `percent` (log interpolation between the two entries around the crossing).
// Empty when there is no crossing within the K steps or the logarithm is undefined there.
std::optional<double> ThicknessAtTransmission(const TransmissionCurve& curve, Absorber absorber,
                                              double percent);

// Half-value layer of the photon-number spectrum: cm of aluminium or mm of copper. Empty when
// it cannot be found (no 50 % crossing within 30 mm Al / 10 mm Cu, zero weighted sums, a zero
// transmission at the crossing).
std::optional<double> HalfValueLayer(const Coefficients& coefficients, const GridArray& photons,
                                     double kvp, Absorber absorber);

// Beam-quality figures beyond the first HVL, in the units of HalfValueLayer, by the same
// exposure weighting and transmission curve. Each is empty when it cannot be found.
struct BeamQuality {
  std::optional<double> FirstHvl;
  std::optional<double> SecondHvl;    // from 50 % to 25 % transmission
  std::optional<double> Homogeneity;  // first HVL / second HVL
  std::optional<double> MeanEnergy;   // exposure-weighted mean photon energy, keV
};
BeamQuality ComputeBeamQuality(const Coefficients& coefficients, const GridArray& photons,
                               double kvp, Absorber absorber);

// Mean photon energy weighted by photon number (the photon fluence), keV, over bins
// 2 ... floor(2 kVp). Empty when the spectrum holds no photons there.
std::optional<double> FluenceMeanEnergy(const GridArray& photons, double kvp);

// The effective energy of a beam: the energy (keV) of the mono-energetic beam with the same first
// HVL in aluminium, where the linear attenuation coefficient of aluminium is ln 2 / HVL.
// Interpolated log-log between the two grid energies around it; above the aluminium K edge the
// coefficient falls steadily with energy, so the bracket found from the top of the grid down is
// the only one. Empty for an HVL that is not positive or lies beyond the grid's range.
std::optional<double> EffectiveEnergy(const Coefficients& coefficients, double hvlAluminumCm);

}  // namespace engine
