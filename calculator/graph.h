// The spectrum graph: empty axes, the value-axis title and one spectrum per
// calculation, drawn in graph units.
//
// Graph units: the picture's inner area is 6000 wide and 2500 high, origin top-left, y down.
// The plot frame runs from (1000, 100) to (5500, 2100); photon energy E (keV) lies at
// x = 1000 + 30 E, so bin i (0.5 i keV) is centred on x = 1000 + 15 i; a value v lies at
// y = 2100 - 2000 v / PlotMaximum.
#pragma once

#include "calculator/window.h"

namespace calculator {

// Grid, tick labels, axis titles and frame.
void DrawEmptyGraph(Window& window);

// Sets the display quantity, rewrites the value-axis title and the readout caption.
void ShowQuantityLabel(Window& window, engine::DisplayQuantity quantity);

// Draws Spectrum bins 1..300 as a staircase on the scale PlotMaximum, after settling the
// reference scale and the colour (DrawColorCode) from the colour options. Returns false, having
// drawn nothing, when PlotMaximum is 0 (a spectrum without photons cannot be scaled).
bool PlotSpectrum(Window& window);

// Graph coordinates of the energy axis and the value axis.
double BinCentreX(int bin);
double ValueY(double value, double plotMaximum);

}  // namespace calculator
