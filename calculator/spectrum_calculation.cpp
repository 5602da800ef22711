#include "calculator/spectrum_calculation.h"

#include <string>

#include "calculator/graph.h"
#include "engine/calculation.h"
#include "engine/exchange_file.h"

namespace calculator {

namespace {

// The condition boxes as typed, read into the engine's conditions; a limited tube voltage is
// shown in its box.
engine::IrradiationConditions ReadConditionBoxes(Window& window) {
  Controls& ui = window.Ui;
  engine::TypedConditions typed;
  typed.TubeVoltage = ui.Text(kTubeVoltageBox);
  typed.TargetAngle = ui.Text(kTargetAngleBox);
  typed.InherentFilter = ui.Text(kInherentFilterBox);
  typed.AluminumFilter = ui.Text(kAluminumFilterBox);
  typed.CopperFilter = ui.Text(kCopperFilterBox);
  const engine::IrradiationConditions conditions =
      engine::ReadConditions(typed, window.State.Rectification);
  if (conditions.TubeVoltageLimited) {
    ui.SetText(kTubeVoltageBox, conditions.Texts.TubeVoltage);
  }
  return conditions;
}

// Ends a calculation that could not be completed: the warning names the problem. Nothing has
// been drawn, so the graph, its scale and the HVL boxes still show the spectra drawn before.
bool Fail(Window& window, const engine::Failure& failure) {
  window.Ui.ShowWarning(editions::DescribeFailure(window.Edition.Texts->Failures, failure));
  return false;
}

bool MatchHvl(Window& window, engine::Absorber absorber) {
  CalculatorState& state = window.State;
  const engine::IrradiationConditions conditions = ReadConditionBoxes(window);
  const engine::Outcome<engine::MatchedFiltration> matched = window.Engine.MatchInherentFiltration(
      conditions, state.Filters, *state.Coefficients, absorber, window.Ui.Text(kMeasuredHvlBox));
  if (!matched) {
    return Fail(window, matched.Problem());
  }
  if (matched.Value().InherentFilterMm) {
    window.Ui.SetText(kInherentFilterBox,
                      engine::MatchedFiltrationText(*matched.Value().InherentFilterMm));
  }
  ProcessPendingEvents(window);
  // The final calculation reads the boxes again, the matched filtration as shown.
  return CalculateSpectrum(window);
}

}  // namespace

bool CalculateSpectrum(Window& window) {
  CalculatorState& state = window.State;
  const engine::IrradiationConditions conditions = ReadConditionBoxes(window);
  const engine::Outcome<engine::SpectrumResult> outcome = window.Engine.CalculateSpectrum(
      conditions, state.Filters, *state.Coefficients, state.Quantity);
  if (!outcome) {
    return Fail(window, outcome.Problem());
  }
  const engine::SpectrumResult& result = outcome.Value();

  const engine::ExchangeHeaderLabels& labels = window.Edition.Texts->Header;
  const engine::ExchangeHeader header =
      engine::BuildExchangeHeader(labels, conditions, state.Filters);
  if (const std::optional<engine::Failure> unwritten =
          window.Engine.WriteExchangeFile(header, result)) {
    return Fail(window, *unwritten);
  }

  ProcessPendingEvents(window);
  state.Spectrum = result.Display;
  state.PlotMaximum = result.DisplayMaximum;
  PlotSpectrum(window);
  window.Ui.SetText(kAluminumHvlBox, engine::HvlText(result.HvlAluminumMm));
  window.Ui.SetText(kCopperHvlBox, engine::HvlText(result.HvlCopperMm));
  return true;
}

bool MatchHvlAluminum(Window& window) {
  return MatchHvl(window, engine::Absorber::Aluminum);
}

bool MatchHvlCopper(Window& window) {
  return MatchHvl(window, engine::Absorber::Copper);
}

}  // namespace calculator
