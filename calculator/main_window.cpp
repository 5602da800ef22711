// The main window Form2: start-up, Calculate, Clear and reset, the optional filter buttons,
// OK, the matching mode and the option groups.
#include "calculator/main_window.h"

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "calculator/engine_port.h"
#include "calculator/filter_dialog.h"
#include "calculator/graph.h"

namespace calculator {

namespace {

// Start texts of the input boxes: 100 kV, 12 degrees, 2.5 mm Al inherent filtration, no added
// aluminium or copper, no measured HVL.
constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kStartTexts = {{
    {"Text1", "100"},
    {"Text2", "2.5"},
    {"Text3", "0"},
    {"Text4", "0"},
    {"Text5", "12"},
    {"Text13", ""},
}};

constexpr std::array<std::string_view, 3> kQuantityOptions = {"Option10", "Option11", "Option12"};

// Marks the calculation as running for as long as the engine works, so that the actions the
// engine's pending-event passes let through are held back.
class CalculationGuard {
 public:
  explicit CalculationGuard(Window& window) : window_(window) { window_.CalculationRunning = true; }
  ~CalculationGuard() { window_.CalculationRunning = false; }
  CalculationGuard(const CalculationGuard&) = delete;
  CalculationGuard& operator=(const CalculationGuard&) = delete;

 private:
  Window& window_;
};

void HideCursor(Controls& ui) {
  ui.SetVisible("Line6", false);
  ui.SetVisible("Line7", false);
  ui.SetText("Text6", "");
  ui.SetText("Text7", "");
}

void EmptyFilterSet(engine::SharedState& state) {
  state.FilterCount = 0;
  for (int k = 1; k <= engine::kFilterSlots; ++k) {
    state.FilterName[k].clear();
    state.FilterThickness[k] = 0.0;
    for (int i = 1; i <= engine::kBinCount; ++i) {
      state.FilterAttenuation[k][i] = 0.0;
    }
  }
}

// After the engine gave up: what is on the graph and in the HVL boxes must belong together.
// A run that drew nothing leaves PlotMaximum 0, so the cursor does not read out a spectrum that
// is not on the graph; an HVL box the run did not fill is emptied rather than left showing a
// value of an earlier spectrum.
void TidyAfterFailure(Window& window, const EnginePort& port) {
  if (!port.Plotted()) {
    window.State.PlotMaximum = 0.0;
  }
  for (std::string_view box : {"Text9", "Text8"}) {
    if (!port.Wrote(box)) {
      window.Ui.SetText(box, "");
    }
  }
}

}  // namespace

void OnForm2Load(Window& window) {
  Controls& ui = window.Ui;
  engine::SharedState& state = window.State;

  state.DisplayQuantity = 1;
  std::string error;
  if (!window.Engine.LoadAttenuationTable(state, error)) {
    // Without the table no spectrum can be computed: report and end.
    ui.ShowWarning(error);
    ui.EndProgram();
    return;
  }
  DrawEmptyGraph(window);
  state.CursorActive = 0;
  for (const auto& [box, text] : kStartTexts) {
    ui.SetText(box, std::string(text));
  }
  ui.SetEnabled("Command7", false);
  SelectOption(window, "Option7");
  state.RectificationCode = 1;
  state.FilterCount = 0;
  SetCheck(window, "Check1", false);
  SetCheck(window, "Check2", false);
  ui.SetEnabled("Check2", false);
  state.MatchingMode = 0;
  state.ReferenceState = 0;
  SelectOption(window, "Option10");
  SelectOption(window, "Option13");
}

void OnForm2Close(Window& window) {
  window.Ui.EndProgram();
}

void OnCommand1Click(Window& window) {
  if (window.CalculationRunning) {
    return;
  }
  Controls& ui = window.Ui;
  engine::SharedState& state = window.State;

  if (ui.Checked("Check1")) {
    state.ReferenceState = 1;
    SetCheck(window, "Check1", false);
    ui.SetEnabled("Check1", false);
  }
  for (int i = 1; i <= engine::kBinCount; ++i) {
    state.Spectrum[i] = 0.0;
  }

  EnginePort port(window);
  bool completed = true;
  {
    CalculationGuard running(window);
    if (state.MatchingMode == 0) {
      completed = window.Engine.CalculateSpectrum(state, port);
    } else if (ui.Text("Text13").empty()) {
      ui.ShowWarning(window.Edition.MeasuredHvlMessage);
      return;
    } else if (ui.Selected("Option13")) {
      completed = window.Engine.MatchHvlAluminum(state, port);
    } else if (ui.Selected("Option14")) {
      completed = window.Engine.MatchHvlCopper(state, port);
    }
  }
  if (!completed) {
    TidyAfterFailure(window, port);
  }

  HideCursor(ui);
  ui.SetForeColor("Text9", PaletteColor(state.DrawColorCode));
  ui.SetForeColor("Text8", PaletteColor(state.DrawColorCode));
  ui.SetFocus("Command1");
  ui.SetEnabled("Command7", true);
  state.CursorActive = 0;
  for (std::string_view option : kQuantityOptions) {
    ui.SetEnabled(option, false);
  }
  ui.SetEnabled("Check2", true);
}

void OnCommand3Click(Window& window) {
  if (window.CalculationRunning) {
    return;
  }
  Controls& ui = window.Ui;
  engine::SharedState& state = window.State;

  ui.ClearPicture("Picture3");
  ui.ClearPicture("Picture1");
  DrawEmptyGraph(window);
  for (int k = 1; k <= engine::kFilterSlots; ++k) {
    state.FilterName[k].clear();
    state.FilterThickness[k] = 0.0;
  }
  ui.SetEnabled("Command7", false);
  state.CursorActive = 0;
  state.PlotMaximum = 0.0;
  ui.SetVisible("Line6", false);
  ui.SetVisible("Line7", false);
  for (std::string_view box : {"Text6", "Text7", "Text8", "Text9", "Text13"}) {
    ui.SetText(box, "");
  }
  ui.SetEnabled("Check1", true);
  SetCheck(window, "Check1", false);
  SetCheck(window, "Check2", false);
  ui.SetEnabled("Check2", false);
  state.ReferenceState = 0;
  for (std::string_view option : kQuantityOptions) {
    ui.SetEnabled(option, true);
  }
}

void OnCommand4Click(Window& window) {
  if (window.CalculationRunning) {
    return;
  }
  OpenFilterDialog(window);
}

void OnCommand5Click(Window& window) {
  if (window.CalculationRunning) {
    return;
  }
  window.Ui.ClearPicture("Picture1");
  EmptyFilterSet(window.State);
  window.Ui.SetEnabled("Command4", true);
}

void OnCommand7Click(Window& window) {
  window.Ui.EndProgram();
}

void OnCheck2Click(Window& window) {
  Controls& ui = window.Ui;
  if (ui.Checked("Check2")) {
    ui.SetBackColor("Text2", kLightYellow);
    window.State.MatchingMode = 1;
    ui.SetFocus("Text13");
  } else {
    ui.SetBackColor("Text2", kWhite);
    window.State.MatchingMode = 0;
    ui.SetText("Text13", "");
  }
}

void OnOption7Click(Window& window) {
  window.State.RectificationCode = 1;
}
void OnOption8Click(Window& window) {
  window.State.RectificationCode = 2;
}
void OnOption9Click(Window& window) {
  window.State.RectificationCode = 3;
}

void OnOption10Click(Window& window) {
  ShowQuantityLabel(window, 1);
}
void OnOption11Click(Window& window) {
  ShowQuantityLabel(window, 2);
}
void OnOption12Click(Window& window) {
  ShowQuantityLabel(window, 3);
}

}  // namespace calculator
