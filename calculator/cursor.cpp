// The cursor readout over the graph and the arrow keys.
#include "calculator/cursor.h"

#include "calculator/graph.h"
#include "common/energy_grid.h"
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
bool SpectrumShown(const CalculatorState& state) {
  return state.PlotMaximum > 0.0;
}

}  // namespace

void PlaceCursor(Window& window, int bin) {
  Controls& ui = window.Ui;
  const CalculatorState& state = window.State;
  const double value = state.Spectrum[bin];

  const float x = static_cast<float>(BinCentreX(bin));
  ui.SetLineEnds(kCursorVerticalLine, Point{x, static_cast<float>(kFrameTop)},
                 Point{x, static_cast<float>(kFrameBottom)});
  const float y = static_cast<float>(ValueY(value, state.PlotMaximum));
  ui.SetLineEnds(kCursorHorizontalLine, Point{static_cast<float>(kFrameLeft), y},
                 Point{static_cast<float>(kFrameRight), y});
  ui.SetText(kCursorEnergyBox,
             engine::FormatNumber(common::BinEnergyKeV(bin), engine::kPatternCursorEnergy));
  ui.SetText(kCursorValueBox,
             engine::FormatNumber(value / state.PlotMaximum * 100.0, engine::kPatternCursorValue));
}

void OnGraphMouseMove(Window& window, float x, float y) {
  CalculatorState& state = window.State;
  // In a calculation's pending-events pass the spectrum is already emptied while PlotMaximum is
  // still the old scale; the readout waits.
  if (window.PendingEventsPass || !SpectrumShown(state)) {
    return;
  }
  Controls& ui = window.Ui;
  // The frame's edges count as outside.
  if (x <= kFrameLeft || x >= kFrameRight || y <= kFrameTop || y >= kFrameBottom) {
    ui.SetVisible(kCursorVerticalLine, false);
    ui.SetVisible(kCursorHorizontalLine, false);
    ui.SetText(kCursorEnergyBox, "");
    ui.SetText(kCursorValueBox, "");
    state.CursorActive = false;
    return;
  }
  ui.SetVisible(kCursorVerticalLine, true);
  ui.SetVisible(kCursorHorizontalLine, true);
  // The smallest bin whose centre is at or right of the mouse.
  state.CursorIndex = 1;
  while (x > kFrameLeft + kBinWidth * state.CursorIndex) {
    ++state.CursorIndex;
  }
  PlaceCursor(window, state.CursorIndex);
  state.CursorActive = true;
}

void OnMainWindowKeyDown(Window& window, int keyCode) {
  CalculatorState& state = window.State;
  if (window.PendingEventsPass || !state.CursorActive) {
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
