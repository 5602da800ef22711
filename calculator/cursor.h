// The cursor readout over the graph: a cross-hair on the bin under the mouse, its photon
// energy and its value relative to the graph's maximum; the arrow keys step it bin by bin.
#pragma once

#include "calculator/window.h"

namespace calculator {

// Key codes of the arrow keys that move the cursor.
inline constexpr int kKeyLeft = 37;
inline constexpr int kKeyRight = 39;

// Puts the cursor lines on bin k (1..300) and writes its readout (energy and value).
void PlaceCursor(Window& window, int bin);

// Picture3 MouseMove: the mouse over the graph at (x, y) in graph units.
void OnGraphMouseMove(Window& window, float x, float y);

// Form2 KeyDown: a key down in the main window, seen before the focused control (key preview);
// the key is not consumed.
void OnMainWindowKeyDown(Window& window, int keyCode);

}  // namespace calculator
