// The cursor readout over the graph and the arrow keys.
#include "calculator/cursor.h"

#include "calculator/graph.h"
#include "engine/number_format.h"

namespace calculator {

namespace {

// The plot frame in graph units; the cursor lines span it.
constexpr double kFrameLeft = 1000.0;
constexpr double kFrameRight = 5500.0;
constexpr double kFrameTop = 100.0;
constexpr double kFrameBottom = 2100.0;
// Width of one bin in graph units (0.5 keV at 30 units per keV).
constexpr double kBinWidth = 15.0;

// A spectrum is on the graph only while PlotMaximum is positive.
bool SpectrumShown(const engine::SharedState& state) {
  return state.PlotMaximum > 0.0;
}

}  // namespace

void PlaceCursor(Window& window, int bin) {
  Controls& ui = window.Ui;
  const engine::SharedState& state = window.State;
  const double value = state.Spectrum[bin];

  const float x = static_cast<float>(BinCentreX(bin));
  ui.SetLineEnds("Line6", Point{x, static_cast<float>(kFrameTop)},
                 Point{x, static_cast<float>(kFrameBottom)});
  const float y = static_cast<float>(ValueY(value, state.PlotMaximum));
  ui.SetLineEnds("Line7", Point{static_cast<float>(kFrameLeft), y},
                 Point{static_cast<float>(kFrameRight), y});
  ui.SetText("Text6",
             engine::FormatNumber(engine::kBinWidthKeV * bin, engine::kPatternCursorEnergy));
  ui.SetText("Text7",
             engine::FormatNumber(value / state.PlotMaximum * 100.0, engine::kPatternCursorValue));
}

void OnPicture3MouseMove(Window& window, float x, float y) {
  engine::SharedState& state = window.State;
  // While a calculation runs, Spectrum and PlotMaximum are half-way; the readout waits.
  if (window.CalculationRunning || !SpectrumShown(state)) {
    return;
  }
  Controls& ui = window.Ui;
  // The frame's edges count as outside.
  if (x <= kFrameLeft || x >= kFrameRight || y <= kFrameTop || y >= kFrameBottom) {
    ui.SetVisible("Line6", false);
    ui.SetVisible("Line7", false);
    ui.SetText("Text6", "");
    ui.SetText("Text7", "");
    state.CursorActive = 0;
    return;
  }
  ui.SetVisible("Line6", true);
  ui.SetVisible("Line7", true);
  // The smallest bin whose centre is at or right of the mouse.
  state.CursorIndex = 1;
  while (x > kFrameLeft + kBinWidth * state.CursorIndex) {
    ++state.CursorIndex;
  }
  PlaceCursor(window, state.CursorIndex);
  state.CursorActive = 1;
}

void OnForm2KeyDown(Window& window, int keyCode) {
  engine::SharedState& state = window.State;
  if (window.CalculationRunning || state.CursorActive != 1) {
    return;
  }
  if (keyCode == kKeyRight) {
    if (state.CursorIndex < engine::kBinCount) {
      ++state.CursorIndex;
      PlaceCursor(window, state.CursorIndex);
    }
  } else if (keyCode == kKeyLeft) {
    if (state.CursorIndex > 1) {
      --state.CursorIndex;
      PlaceCursor(window, state.CursorIndex);
    }
  }
}

}  // namespace calculator
