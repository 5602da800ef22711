// The Calculate button's procedures on the window side: they read the condition boxes, run the
// spectrum engine's value operations, write B_FLUEN.dat, let pending events run, draw the
// spectrum and fill the half-value-layer boxes.
#pragma once

#include "calculator/window.h"

namespace calculator {

// One spectrum calculation: read the conditions (the tube-voltage box shows the limit used when
// the voltage was limited), calculate, write B_FLUEN.dat, one pending-events pass, plot, fill
// the HVL boxes. False, after a warning naming the problem, when the calculation could not be
// completed: the earlier B_FLUEN.dat stays, nothing is drawn, and the graph's scale, its
// spectrum for the cursor readout and the HVL boxes stay those of the spectra drawn before.
bool CalculateSpectrum(Window& window);

// The matching: search the inherent filtration whose HVL equals the measured one (mm Al / mm Cu
// in the measured-HVL box), write it into the inherent-filtration box, one pending-events pass,
// then CalculateSpectrum. False, after a warning, when the measured value cannot be reached; the
// inherent-filtration box then keeps its text.
bool MatchHvlAluminum(Window& window);
bool MatchHvlCopper(Window& window);

}  // namespace calculator
