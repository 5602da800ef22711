// The spectrum calculation behind the Calculate button and the half-value-layer matching.
// Each procedure reads the window's boxes through the port and writes its results back there.
#pragma once

#include "engine/shared_state.h"
#include "engine/window_port.h"

namespace engine {

// Shown in an HVL box (Text9, Text8) when the beam has no half-value layer within the search
// range (30 mm Al / 10 mm Cu) or no exposure to halve.
inline constexpr const char* kHvlNotFoundText = "-----";

// Bounds of the matching search for the inherent filtration, in cm aluminium equivalent
// (-10 mm ... 100 mm): far beyond any real tube, so that every reachable measured HVL is found
// while an unreachable one ends the search in bounded time.
inline constexpr double kMatchMinimumInherent = -1.0;
inline constexpr double kMatchMaximumInherent = 10.0;
// Trial step of the matching search: 0.01 cm = 0.1 mm of inherent filtration.
inline constexpr double kMatchStep = 0.01;

// One spectrum calculation: limit the voltage, compute, filter, write B_FLUEN.dat, convert to
// the display quantity, plot, fill the half-value-layer boxes Text9 and Text8. Returns false
// (after window.ReportFailure) when the calculation could not be completed soundly.
bool CalculateSpectrum(SharedState& state, WindowPort& window);

// Search the inherent filtration whose half-value layer equals the measured one in Text13
// (mm Al / mm Cu), write it into Text2, then run CalculateSpectrum. Returns false (after
// window.ReportFailure, with Text2 unchanged) when the measured value cannot be reached.
bool MatchHvlAluminum(SharedState& state, WindowPort& window);
bool MatchHvlCopper(SharedState& state, WindowPort& window);

}  // namespace engine
