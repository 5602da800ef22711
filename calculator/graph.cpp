// The spectrum graph.
#include "calculator/graph.h"

#include <array>
#include <string_view>

namespace calculator {

namespace {

// The plot frame, in graph units.
constexpr double kFrameLeft = 1000.0;    // 0 keV
constexpr double kFrameRight = 5500.0;   // 150 keV
constexpr double kFrameTop = 100.0;      // PlotMaximum
constexpr double kFrameBottom = 2100.0;  // value 0
// Height of the frame in graph units: the full scale 0 .. PlotMaximum.
constexpr double kFrameHeight = 2000.0;
// Width of one 0.5 keV bin: 30 units per keV.
constexpr double kBinWidth = 15.0;

// Grid: a vertical line every 10 keV (300 units) from 10 to 140 keV, a horizontal line every
// tenth of the full scale (200 units).
constexpr double kGridStepX = 300.0;
constexpr double kGridFirstX = 1300.0;
constexpr double kGridLastX = 5200.0;
constexpr double kGridStepY = 200.0;
constexpr double kGridFirstY = 300.0;
constexpr double kGridLastY = 1900.0;

// Text positions (top-left corner of each text).
constexpr double kTickY = 2120.0;
constexpr std::array<double, 4> kTickX = {1000.0, 2450.0, 3900.0, 5400.0};  // 0 50 100 150 keV
constexpr Point kEnergyTitleAt{3750.0f, 2250.0f};
constexpr Point kRelativeAt{200.0f, 500.0f};
constexpr Point kQuantityFirstAt{230.0f, 700.0f};
constexpr Point kQuantitySecondAt{260.0f, 900.0f};
// The area erased before a new value-axis title: below "Relative", left of the frame.
constexpr Point kQuantityEraseFrom{0.0f, 690.0f};
constexpr Point kQuantityEraseTo{980.0f, 1100.0f};

// Line widths in screen pixels.
constexpr int kThinLine = 1;
constexpr int kThickLine = 2;

Point At(double x, double y) {
  return Point{static_cast<float>(x), static_cast<float>(y)};
}

void DrawFrame(Controls& ui) {
  ui.SetLineWidth(kGraph, kThickLine);
  ui.DrawBox(kGraph, At(kFrameLeft, kFrameTop), At(kFrameRight, kFrameBottom),
             PaletteColor(kPaletteBlack));
}

void WriteText(Controls& ui, Point at, const std::string& text) {
  ui.SetCurrentPoint(kGraph, at);
  ui.DrawText(kGraph, text);
}

void WriteQuantityTitle(Window& window, engine::DisplayQuantity quantity) {
  const editions::GraphTexts& texts = window.Edition.Graph;
  const std::size_t q = static_cast<std::size_t>(quantity);
  WriteText(window.Ui, kQuantityFirstAt, texts.QuantityFirst[q]);
  if (!texts.QuantitySecond[q].empty()) {
    WriteText(window.Ui, kQuantitySecondAt, texts.QuantitySecond[q]);
  }
}

// The drawing colour chosen by the colour options: the first selected of RED, BLUE, GREEN,
// MAGENTA, CYAN; BLACK when none of them is.
int ChosenColor(Controls& ui) {
  struct Choice {
    ControlName Option;
    int Palette;
  };
  static constexpr std::array<Choice, 5> kChoices = {{
      {kRedOption, kPaletteRed},
      {kBlueOption, kPaletteBlue},
      {kGreenOption, kPaletteGreen},
      {kMagentaOption, kPaletteMagenta},
      {kCyanOption, kPaletteCyan},
  }};
  for (const Choice& choice : kChoices) {
    if (ui.Selected(choice.Option)) {
      return choice.Palette;
    }
  }
  return kPaletteBlack;
}

}  // namespace

double BinCentreX(int bin) {
  return kFrameLeft + kBinWidth * bin;
}

double ValueY(double value, double plotMaximum) {
  return kFrameBottom - kFrameHeight * value / plotMaximum;
}

void DrawEmptyGraph(Window& window) {
  Controls& ui = window.Ui;
  const editions::GraphTexts& texts = window.Edition.Graph;
  const Rgb grey = PaletteColor(kPaletteGrey);

  ui.SetLineWidth(kGraph, kThinLine);
  for (double x = kGridFirstX; x <= kGridLastX; x += kGridStepX) {
    ui.DrawLine(kGraph, At(x, kFrameTop), At(x, kFrameBottom), grey);
  }
  for (double y = kGridFirstY; y <= kGridLastY; y += kGridStepY) {
    ui.DrawLine(kGraph, At(kFrameLeft, y), At(kFrameRight, y), grey);
  }
  for (std::size_t t = 0; t < kTickX.size(); ++t) {
    WriteText(ui, At(kTickX[t], kTickY), texts.EnergyTicks[t]);
  }
  WriteText(ui, kEnergyTitleAt, texts.EnergyAxisTitle);
  WriteText(ui, kRelativeAt, texts.ValueAxisTitle);
  WriteQuantityTitle(window, window.State.Quantity);
  DrawFrame(ui);
}

void ShowQuantityLabel(Window& window, engine::DisplayQuantity quantity) {
  window.State.Quantity = quantity;
  window.Ui.FillBox(kGraph, kQuantityEraseFrom, kQuantityEraseTo, PaletteColor(kPaletteWhite));
  WriteQuantityTitle(window, quantity);
  window.Ui.SetCaption(kReadoutCaption,
                       window.Edition.QuantityCaption[static_cast<std::size_t>(quantity)]);
}

bool PlotSpectrum(Window& window) {
  Controls& ui = window.Ui;
  CalculatorState& state = window.State;

  // Reference scale: the spectrum calculated right after the request is the reference; later
  // spectra are drawn on its maximum. A spectrum without photons (maximum 0) cannot serve as
  // the scale, so the request then stays pending for the next one.
  if (state.Reference == ReferenceState::Requested) {
    if (state.PlotMaximum > 0.0) {
      state.ReferenceMaximum = state.PlotMaximum;
      state.Reference = ReferenceState::Captured;
    }
  } else if (state.Reference == ReferenceState::Captured) {
    state.PlotMaximum = state.ReferenceMaximum;
  }

  state.DrawColorCode = ChosenColor(ui);
  const Rgb color = PaletteColor(state.DrawColorCode);

  // Nothing can be scaled without a maximum: draw nothing and leave PlotMaximum 0, which keeps
  // the cursor readout off.
  if (!(state.PlotMaximum > 0.0)) {
    return false;
  }

  ui.SetLineWidth(kGraph, kThickLine);
  ui.SetPixel(kGraph, At(kFrameLeft, kFrameBottom), PaletteColor(kPaletteBlack));
  for (int i = 1; i <= engine::kBinCount; ++i) {
    const double y = ValueY(state.Spectrum[i], state.PlotMaximum);
    // Rise (or fall) at the left edge of bin i, then its step across the bin.
    ui.DrawLineTo(kGraph, At(kFrameLeft + kBinWidth * (i - 1) + kBinWidth / 2, y), color);
    ui.DrawLineTo(kGraph, At(kFrameLeft + kBinWidth * i + kBinWidth / 2, y), color);
  }
  DrawFrame(ui);

  ui.SetLineColor(kCursorVerticalLine, color);
  ui.SetLineColor(kCursorHorizontalLine, color);
  return true;
}

}  // namespace calculator
