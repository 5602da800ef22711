// Tucker's model of the unfiltered X-ray spectrum of a tungsten anode, averaged over the
// instantaneous voltages of the rectification waveform.
#pragma once

#include "engine/shared_state.h"

namespace engine {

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

// Adds the phase-averaged unfiltered spectrum for the peak voltage kVp (20 ... 150 kV), the
// target angle (degrees) and the rectification code (1 constant potential, 2 three-phase
// 12-peak, 3 single-phase full-wave) into state.Spectrum, bins 2 ... floor(2 kVp); the caller
// clears bins 1 ... 300 first. Reads MuTungsten, uses PhaseSpectrum as scratch.
void ComputeTubeSpectrum(SharedState& state, double kvp, double targetAngleDegrees,
                         int rectificationCode);

}  // namespace engine
