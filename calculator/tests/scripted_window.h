// A window driven headless: the recording controls, the calculator's state and a scripted
// engine that yields a chosen spectrum and can fail at a chosen point.
#pragma once

#include <map>
#include <string>

#include <gtest/gtest.h>

#include "calculator/cursor.h"
#include "calculator/filter_dialog.h"
#include "calculator/graph.h"
#include "calculator/main_window.h"
#include "calculator/tests/fake_controls.h"
#include "calculator/window.h"

namespace calculator::testing {

struct ScriptedEngine {
  // None, or the exchange file cannot be written.
  enum class Failure { None, BeforePlot };

  bool LoadSucceeds = true;
  // The spectrum the next calculation yields (bins 1..300), in the display quantity.
  engine::GridArray NextSpectrum{};
  Failure CalculationFailure = Failure::None;
  bool MatchReaches = true;
  // Readable material files by name.
  std::map<std::string, engine::MaterialFile> Materials;

  int Calculations = 0;
  int AluminumMatches = 0;
  int CopperMatches = 0;

  EngineProcedures Procedures();
};

// A tent-shaped spectrum: `peak` at bin `peakBin`, falling linearly to 0 100 bins either side.
engine::GridArray Tent(double peak, int peakBin = 100);

// A material file as the engine would read it.
engine::MaterialFile Material(const std::string& name);

// The main window with recording controls and a scripted engine.
struct Harness {
  void StartUp() { OnMainWindowLoad(window); }
  // Sets the spectrum of the next calculation and clicks Calculate.
  void Calculate(const engine::GridArray& spectrum) {
    scripted.NextSpectrum = spectrum;
    OnCalculateClick(window);
  }
  // The user clicks a check box or an option: its state changes, then its reaction runs.
  void UserCheck(std::string_view box, bool checked) {
    ui.SetChecked(box, checked);
    Click(window, box);
  }
  void UserSelect(std::string_view option) {
    ui.Select(option);
    Click(window, option);
  }

  calculator::CalculatorState state;
  FakeControls ui;
  ScriptedEngine scripted;
  EngineProcedures procedures = scripted.Procedures();
  Window window{state, ui, editions::English(), procedures};
};

class ScriptedWindowTest : public ::testing::Test, public Harness {};

}  // namespace calculator::testing
