// The main window Form2: start-up, Calculate, Clear and reset, the optional filter buttons,
// OK, the matching mode and the option groups.
#include "calculator/main_window.h"

#include <array>
#include <string>
#include <utility>

#include "calculator/filter_dialog.h"
#include "calculator/graph.h"
#include "calculator/spectrum_calculation.h"

namespace calculator {

namespace {

constexpr std::array<ControlName, 3> kQuantityOptions = {kPhotonNumberOption, kExposureOption,
                                                         kEnergyOption};

void HideCursor(Controls& ui) {
  ui.SetVisible(kCursorVerticalLine, false);
  ui.SetVisible(kCursorHorizontalLine, false);
  ui.SetText(kCursorEnergyBox, "");
  ui.SetText(kCursorValueBox, "");
}

// No optional filter is left; "Setting" can add one again.
void EmptyFilterSet(Window& window) {
  window.State.Filters.Clear();
  window.Ui.SetEnabled(kSettingButton, true);
}

}  // namespace

void OnMainWindowLoad(Window& window) {
  Controls& ui = window.Ui;
  CalculatorState& state = window.State;

  state.Quantity = engine::DisplayQuantity::PhotonNumber;
  engine::Outcome<engine::Coefficients> table = window.Engine.LoadAttenuationTable();
  if (!table) {
    // Without the table no spectrum can be computed: report and end.
    ui.ShowWarning(editions::DescribeFailure(window.Edition.Texts->Failures, table.Problem()));
    ui.EndProgram();
    return;
  }
  state.Coefficients = std::make_unique<const engine::Coefficients>(std::move(table).Value());
  DrawEmptyGraph(window);
  // A fresh graph starts without optional filters.
  EmptyFilterSet(window);
  state.CursorActive = false;
  // The start-up conditions; no measured HVL.
  const engine::TypedConditions start = engine::StartUpConditions();
  const std::array<std::pair<ControlName, std::string>, 6> start_texts = {{
      {kTubeVoltageBox, start.TubeVoltage},
      {kInherentFilterBox, start.InherentFilter},
      {kAluminumFilterBox, start.AluminumFilter},
      {kCopperFilterBox, start.CopperFilter},
      {kTargetAngleBox, start.TargetAngle},
      {kMeasuredHvlBox, std::string()},
  }};
  for (const auto& [box, text] : start_texts) {
    ui.SetText(box, text);
  }
  ui.SetEnabled(kOkButton, false);
  SelectOption(window, kConstantPotentialOption);
  state.Rectification = engine::Rectification::ConstantPotential;
  SetCheck(window, kReferenceCheck, false);
  SetCheck(window, kMatchingCheck, false);
  ui.SetEnabled(kMatchingCheck, false);
  state.MatchingMode = false;
  state.Reference = ReferenceState::None;
  SelectOption(window, kPhotonNumberOption);
  SelectOption(window, kMeasuredInAluminumOption);
}

void OnMainWindowClose(Window& window) {
  window.Ui.EndProgram();
}

void OnCalculateClick(Window& window) {
  // A Calculate inside the pending-events pass of a calculation would run one calculation
  // inside the other.
  if (window.PendingEventsPass) {
    return;
  }
  Controls& ui = window.Ui;
  CalculatorState& state = window.State;

  if (ui.Checked(kReferenceCheck)) {
    state.Reference = ReferenceState::Requested;
    SetCheck(window, kReferenceCheck, false);
    ui.SetEnabled(kReferenceCheck, false);
  }
  // The last spectrum drawn, kept for the cursor readout in case nothing new is drawn.
  const engine::GridArray shown = state.Spectrum;
  state.Spectrum.fill(0.0);

  // A warning or a refused calculation draws nothing: the window stays as it was, and the
  // controls that follow whether a spectrum is on the graph (OK, "Matching to", the display
  // quantity options) keep their states.
  bool drawn = true;
  if (!state.MatchingMode) {
    drawn = CalculateSpectrum(window);
  } else if (ui.Text(kMeasuredHvlBox).empty()) {
    ui.ShowWarning(window.Edition.MeasuredHvlMessage);
    drawn = false;
  } else if (ui.Selected(kMeasuredInAluminumOption)) {
    drawn = MatchHvlAluminum(window);
  } else if (ui.Selected(kMeasuredInCopperOption)) {
    drawn = MatchHvlCopper(window);
  }
  if (!drawn) {
    state.Spectrum = shown;
    return;
  }

  HideCursor(ui);
  ui.SetForeColor(kAluminumHvlBox, PaletteColor(state.DrawColorCode));
  ui.SetForeColor(kCopperHvlBox, PaletteColor(state.DrawColorCode));
  ui.SetFocus(kCalculateButton);
  ui.SetEnabled(kOkButton, true);
  state.CursorActive = false;
  for (ControlName option : kQuantityOptions) {
    ui.SetEnabled(option, false);
  }
  ui.SetEnabled(kMatchingCheck, true);
}

void OnClearResetClick(Window& window) {
  // Clearing inside a calculation's pending-events pass would empty the graph and the filters
  // under the spectrum about to be drawn.
  if (window.PendingEventsPass) {
    return;
  }
  Controls& ui = window.Ui;
  CalculatorState& state = window.State;

  ui.ClearPicture(kGraph);
  ui.ClearPicture(kFilterList);
  DrawEmptyGraph(window);
  EmptyFilterSet(window);
  ui.SetEnabled(kOkButton, false);
  state.CursorActive = false;
  state.PlotMaximum = 0.0;
  ui.SetVisible(kCursorVerticalLine, false);
  ui.SetVisible(kCursorHorizontalLine, false);
  for (ControlName box :
       {kCursorEnergyBox, kCursorValueBox, kCopperHvlBox, kAluminumHvlBox, kMeasuredHvlBox}) {
    ui.SetText(box, "");
  }
  ui.SetEnabled(kReferenceCheck, true);
  SetCheck(window, kReferenceCheck, false);
  SetCheck(window, kMatchingCheck, false);
  ui.SetEnabled(kMatchingCheck, false);
  state.Reference = ReferenceState::None;
  for (ControlName option : kQuantityOptions) {
    ui.SetEnabled(option, true);
  }
}

void OnSettingClick(Window& window) {
  OpenFilterDialog(window);
}

void OnReleaseClick(Window& window) {
  // Releasing inside a calculation's pending-events pass would leave the filter list empty
  // under a spectrum calculated with the filters.
  if (window.PendingEventsPass) {
    return;
  }
  window.Ui.ClearPicture(kFilterList);
  EmptyFilterSet(window);
}

void OnOkClick(Window& window) {
  window.Ui.EndProgram();
}

void OnMatchingClick(Window& window) {
  Controls& ui = window.Ui;
  if (ui.Checked(kMatchingCheck)) {
    ui.SetBackColor(kInherentFilterBox, kLightYellow);
    window.State.MatchingMode = true;
    ui.SetFocus(kMeasuredHvlBox);
  } else {
    ui.SetBackColor(kInherentFilterBox, kWhite);
    window.State.MatchingMode = false;
    ui.SetText(kMeasuredHvlBox, "");
  }
}

void OnConstantPotentialClick(Window& window) {
  window.State.Rectification = engine::Rectification::ConstantPotential;
}
void OnThreePhaseClick(Window& window) {
  window.State.Rectification = engine::Rectification::ThreePhase12Peak;
}
void OnSinglePhaseClick(Window& window) {
  window.State.Rectification = engine::Rectification::SinglePhaseFullWave;
}

void OnPhotonNumberClick(Window& window) {
  ShowQuantityLabel(window, engine::DisplayQuantity::PhotonNumber);
}
void OnExposureClick(Window& window) {
  ShowQuantityLabel(window, engine::DisplayQuantity::Exposure);
}
void OnEnergyClick(Window& window) {
  ShowQuantityLabel(window, engine::DisplayQuantity::Energy);
}

}  // namespace calculator
