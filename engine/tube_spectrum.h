// Tucker's model of the unfiltered X-ray spectrum of a tungsten anode, averaged over the
// instantaneous voltages of the rectification waveform.
#pragma once

#include "engine/grid.h"

namespace engine {

// Rectification of the tube voltage: the waveform over which the spectrum is averaged.
enum class Rectification {
  ConstantPotential = 1,    // the crest voltage only
  ThreePhase12Peak = 2,     // the ripple of a three-phase 12-peak generator
  SinglePhaseFullWave = 3,  // the whole half-wave, with a current that grows with the voltage
};

// pi as the angle conversions of this calculator take it (not the full-precision constant:
// the published spectra of this model were computed with it, e.g. cot 12 deg = 4.7046342).
inline constexpr double kPi = 3.14159;

// Tube voltage limits in kV: the model and the 150 keV grid cover 20 ... 150 kV.
inline constexpr double kMinimumTubeVoltage = 20.0;
inline constexpr double kMaximumTubeVoltage = 150.0;

// cot(theta) = 1 / tan(theta * pi / 180), the product theta * pi taken first. Infinite or NaN
// when the tangent is 0 (theta = 0) or theta is not finite: callers reject such angles.
double TargetCotangent(double targetAngleDegrees);

// Highest grid bin whose energy 0.5 * i keV does not exceed `kilovolts`: floor(2 * kV).
int HighestBin(double kilovolts);

// The phase-averaged unfiltered spectrum for the peak voltage kVp (20 ... 150 kV), the target
// angle (degrees) and the rectification, in bins 2 ... floor(2 kVp); the other bins are 0.
// `muTungsten` is the anode's linear attenuation coefficient per bin (1/cm).
GridArray ComputeTubeSpectrum(const GridArray& muTungsten, double kvp, double targetAngleDegrees,
                              Rectification rectification);

}  // namespace engine
