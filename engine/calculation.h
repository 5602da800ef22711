// The spectrum calculation behind the Calculate button and the half-value-layer matching.
// Each procedure reads the window's boxes through the port and writes its results back there.
#pragma once

#include "engine/shared_state.h"
#include "engine/window_port.h"

namespace engine {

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
