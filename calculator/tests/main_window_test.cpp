// The main window's reactions: start-up, Calculate, Clear and reset, Release, OK, the matching
// mode and the option groups, with the enabled states after each.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "calculator/control_names.h"
#include "calculator/tests/scripted_window.h"

namespace calculator::testing {
namespace {

using MainWindowTest = ScriptedWindowTest;

// StartUp runs only OnMainWindowLoad. The checks below pin the default conditions, the three
// default option selections and an empty calculator state.
TEST_F(MainWindowTest, StartUpSetsTheConditionsAndRunsNoReaction) {
  StartUp();
  EXPECT_EQ(ui.Text(kTubeVoltageBox), "100");
  EXPECT_EQ(ui.Text(kInherentFilterBox), "2.5");
  EXPECT_EQ(ui.Text(kAluminumFilterBox), "0");
  EXPECT_EQ(ui.Text(kCopperFilterBox), "0");
  EXPECT_EQ(ui.Text(kTargetAngleBox), "12");
  EXPECT_EQ(ui.Text(kMeasuredHvlBox), "");
  EXPECT_TRUE(ui.Selected(kConstantPotentialOption));
  EXPECT_TRUE(ui.Selected(kPhotonNumberOption));
  EXPECT_TRUE(ui.Selected(kMeasuredInAluminumOption));
  EXPECT_EQ(state.Quantity, engine::DisplayQuantity::PhotonNumber);
  EXPECT_EQ(state.Rectification, engine::Rectification::ConstantPotential);
  EXPECT_EQ(state.PlotMaximum, 0.0);
  EXPECT_EQ(state.Filters.Count(), 0);
  EXPECT_EQ(state.MatchingMode, false);
  EXPECT_EQ(state.Reference, ReferenceState::None);
  // Option10 and Check2 already had these states: no relabelling, no matching-off reaction.
  EXPECT_EQ(std::count(ui.Drawing(kGraph).begin(), ui.Drawing(kGraph).end(),
                       "Fill 0,690 980,1100 #FFFFFF"),
            0);
  // The inherent-filtration box keeps the white background that goes with matching being off. It
  // turns light yellow only while matching is on, as MatchingModeFollowsCheck2 shows.
  EXPECT_EQ(ui.BackColor(kInherentFilterBox), kWhite);
  EXPECT_TRUE(ui.Warnings.empty());
  EXPECT_FALSE(ui.Ended);
}

// With LoadSucceeds false, the scripted LoadAttenuationTable fails with File "Mus-KV.dat". The
// window must name that file in its one warning and end.
TEST_F(MainWindowTest, StartUpWithoutTheAttenuationTableEndsWithAMessage) {
  scripted.LoadSucceeds = false;
  StartUp();
  ASSERT_EQ(ui.Warnings.size(), 1u);
  EXPECT_NE(ui.Warnings[0].find("Mus-KV.dat"), std::string::npos);
  EXPECT_TRUE(ui.Ended);
}

// Enabled state of the switched controls after a sequence of actions.
struct EnabledCase {
  const char* Name;
  // These actions run after StartUp on a fresh Harness, so each case starts from the start-up
  // state.
  std::function<void(Harness&)> Actions;
  // Quantities is the enabled state shared by the three display-quantity options. MatchingChecked
  // is the checked state of the matching check, and the other flags are enabled states.
  bool Ok, Matching, MatchingChecked, Reference, Quantities, Setting;
};

TEST_F(MainWindowTest, EnabledStatesFollowTheTable) {
  const std::vector<EnabledCase> cases = {
      {"start-up", [](Harness&) {}, false, false, false, true, true, true},
      {"calculate", [](Harness& t) { t.Calculate(Tent(1.0)); }, true, true, false, true, false,
       true},
      {"reference then calculate",
       [](Harness& t) {
         t.UserCheck(kReferenceCheck, true);
         t.Calculate(Tent(1.0));
       },
       true, true, false, false, false, true},
      {"matching on, then clear",
       [](Harness& t) {
         t.Calculate(Tent(1.0));
         t.UserCheck(kMatchingCheck, true);
         OnClearResetClick(t.window);
       },
       false, false, false, true, true, true},
      {"reference, calculate, clear",
       [](Harness& t) {
         t.UserCheck(kReferenceCheck, true);
         t.Calculate(Tent(1.0));
         OnClearResetClick(t.window);
       },
       false, false, false, true, true, true},
  };
  // Each case gets its own Harness because the actions change the state, the controls and the
  // counters, and a later case must not inherit them.
  for (const EnabledCase& c : cases) {
    Harness t;
    t.StartUp();
    c.Actions(t);
    // SCOPED_TRACE comes after the actions, so it labels only the expectations below and not any
    // failure raised inside Actions.
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(t.ui.Enabled(kOkButton), c.Ok);
    EXPECT_EQ(t.ui.Enabled(kMatchingCheck), c.Matching);
    EXPECT_EQ(t.ui.Checked(kMatchingCheck), c.MatchingChecked);
    EXPECT_EQ(t.ui.Enabled(kReferenceCheck), c.Reference);
    // The reference check is expected unchecked in every case, even after it was checked before
    // Calculate.
    EXPECT_FALSE(t.ui.Checked(kReferenceCheck));
    for (ControlName option : {kPhotonNumberOption, kExposureOption, kEnergyOption}) {
      EXPECT_EQ(t.ui.Enabled(option), c.Quantities) << option;
    }
    EXPECT_EQ(t.ui.Enabled(kSettingButton), c.Setting);
    // No case moves the mouse over the graph, so no case shows the cursor lines.
    EXPECT_FALSE(t.ui.Visible(kCursorVerticalLine));
    EXPECT_FALSE(t.ui.Visible(kCursorHorizontalLine));
  }
}

TEST_F(MainWindowTest, CalculateTwiceKeepsBothSpectraInTheirColours) {
  StartUp();
  // Tent(1.0) is drawn in the colour selected at start-up, then Blue is selected for Tent(2.0).
  Calculate(Tent(1.0));
  ui.Select(kBlueOption);
  Calculate(Tent(2.0));
  const std::vector<std::string>& ops = ui.Drawing(kGraph);
  // Both colours count the same, so drawing the second spectrum neither repaints nor erases the
  // first one.
  EXPECT_EQ(std::count_if(ops.begin(), ops.end(),
                          [](const std::string& op) { return op.ends_with("#FF0000"); }),
            600);
  EXPECT_EQ(std::count_if(ops.begin(), ops.end(),
                          [](const std::string& op) { return op.ends_with("#0000FF"); }),
            600);
  // The aluminium HVL box takes the colour of the latest spectrum, here Rgb{0, 0, 255} after
  // selecting Blue. 2.345 is the scripted HvlAluminumMm shown with three decimals.
  EXPECT_EQ(ui.ForeColor(kAluminumHvlBox), (Rgb{0, 0, 255}));
  EXPECT_EQ(ui.Focus, kCalculateButton);
  EXPECT_EQ(ui.Text(kAluminumHvlBox), "2.345");
}

TEST_F(MainWindowTest, CalculateHidesTheCursor) {
  StartUp();
  Calculate(Tent(1.0));
  // A move to (2500, 1000) over a drawn spectrum activates the cursor. The ASSERT matters because
  // the later checks would prove nothing if the cursor had never been active.
  OnGraphMouseMove(window, 2500.0f, 1000.0f);
  ASSERT_EQ(state.CursorActive, true);
  // A second calculation, even of the same spectrum, turns the cursor off and blanks both
  // readouts.
  Calculate(Tent(1.0));
  EXPECT_EQ(state.CursorActive, false);
  EXPECT_FALSE(ui.Visible(kCursorVerticalLine));
  EXPECT_FALSE(ui.Visible(kCursorHorizontalLine));
  EXPECT_EQ(ui.Text(kCursorEnergyBox), "");
  EXPECT_EQ(ui.Text(kCursorValueBox), "");
  // With the cursor off, the Right key moves nothing and writes no energy.
  OnMainWindowKeyDown(window, kKeyRight);
  EXPECT_EQ(ui.Text(kCursorEnergyBox), "");
}

TEST_F(MainWindowTest, MatchingWithoutMeasuredHvlWarnsAfterStepsOneAndTwo) {
  StartUp();
  Calculate(Tent(1.0));
  UserCheck(kMatchingCheck, true);
  UserCheck(kReferenceCheck, true);
  // This is a copy, not a reference, so the comparison further down is against the drawing as it
  // was before the refused click.
  const std::vector<std::string> graph = ui.Drawing(kGraph);
  // The seeded output and the empty focus make any later write by Calculate visible.
  ui.SetText(kAluminumHvlBox, "2.345");
  ui.Focus.clear();

  // The measured HVL box is still empty from start-up, so this click must stop at the warning
  // without calculating or matching.
  Calculate(Tent(5.0));
  EXPECT_EQ(ui.Warnings, std::vector<std::string>{" input the measured HVL "});
  // Only the first Calculate reached the engine.
  EXPECT_EQ(scripted.Calculations, 1);
  EXPECT_EQ(scripted.AluminumMatches + scripted.CopperMatches, 0);
  // The reference request of step 1 stays pending; the spectrum on the graph can still be read
  // out.
  EXPECT_EQ(state.Reference, ReferenceState::Requested);
  OnGraphMouseMove(window, 2500.0f, 1000.0f);
  // The readout still gives 100.000 at the peak of Tent(1.0), so the refused Tent(5.0) left the
  // plotted spectrum and its scale untouched.
  EXPECT_EQ(ui.Text(kCursorValueBox), "100.000");
  EXPECT_FALSE(ui.Checked(kReferenceCheck));
  EXPECT_FALSE(ui.Enabled(kReferenceCheck));
  // Nothing after the warning ran: graph, outputs and focus as they were.
  EXPECT_EQ(ui.Drawing(kGraph), graph);
  EXPECT_EQ(ui.Text(kAluminumHvlBox), "2.345");
  EXPECT_TRUE(ui.Focus.empty());
}

TEST_F(MainWindowTest, MatchingRunsTheChosenMemberAndWritesTheFiltration) {
  struct Case {
    ControlName Unit;
    int Aluminum, Copper;
  };
  // Each unit option must reach its own absorber in MatchInherentFiltration, and the scripted
  // engine counts the calls per absorber.
  for (const Case& c :
       {Case{kMeasuredInAluminumOption, 1, 0}, Case{kMeasuredInCopperOption, 0, 1}}) {
    Harness t;
    t.StartUp();
    t.Calculate(Tent(1.0));
    t.UserCheck(kMatchingCheck, true);
    t.ui.Select(c.Unit);
    t.ui.SetText(kMeasuredHvlBox, " ");  // blanks are not the empty text
    t.Calculate(Tent(1.0));
    EXPECT_EQ(t.scripted.AluminumMatches, c.Aluminum) << c.Unit;
    EXPECT_EQ(t.scripted.CopperMatches, c.Copper) << c.Unit;
    // 1.234 is the scripted MatchedFiltration, written into the inherent-filtration box in place
    // of the start-up 2.5.
    EXPECT_EQ(t.ui.Text(kInherentFilterBox), "1.234");
    EXPECT_TRUE(t.ui.Warnings.empty());
  }
}

TEST_F(MainWindowTest, MatchingModeFollowsCheck2) {
  StartUp();
  Calculate(Tent(1.0));
  UserCheck(kMatchingCheck, true);
  EXPECT_EQ(state.MatchingMode, true);
  // Rgb{255, 255, 192} is kLightYellow, and turning matching on also moves focus to the measured
  // HVL box.
  EXPECT_EQ(ui.BackColor(kInherentFilterBox), (Rgb{255, 255, 192}));
  EXPECT_EQ(ui.Focus, kMeasuredHvlBox);
  // Clear must blank a measured value set here.
  ui.SetText(kMeasuredHvlBox, "3.1");

  OnClearResetClick(window);
  EXPECT_FALSE(ui.Checked(kMatchingCheck));
  EXPECT_FALSE(ui.Enabled(kMatchingCheck));
  EXPECT_EQ(state.MatchingMode, false);
  EXPECT_EQ(ui.BackColor(kInherentFilterBox), kWhite);
  EXPECT_EQ(ui.Text(kMeasuredHvlBox), "");
}

TEST_F(MainWindowTest, ClearResetsGraphOutputsAndFiltersButKeepsTheInputs) {
  StartUp();
  // These inputs are changed before Clear and must survive it, as the checks at the end show.
  ui.SetText(kTubeVoltageBox, "80");
  ui.Select(kSinglePhaseOption);
  engine::OptionalFilter lead{"Lead", 0.05, {}};
  // A nonzero attenuation entry shows that Clear resets the slot contents and not only the count.
  lead.Attenuation[10] = 3.0;
  state.Filters.Add(lead);
  state.Filters.Add({});
  // The text drawn on the filter list stands for the listed filter, and Clear must erase that
  // drawing.
  ui.DrawText(kFilterList, "Lead");
  UserCheck(kReferenceCheck, true);
  Calculate(Tent(1.0));

  OnClearResetClick(window);
  EXPECT_EQ(state.PlotMaximum, 0.0);
  // The reference request made before Calculate drops back to None.
  EXPECT_EQ(state.Reference, ReferenceState::None);
  EXPECT_EQ(state.CursorActive, false);
  EXPECT_EQ(state.Filters.Count(), 0);
  // Slots are numbered from 1, so Slot(1) is the Lead filter added above.
  EXPECT_EQ(state.Filters.Slot(1).Name, "");
  EXPECT_EQ(state.Filters.Slot(1).Thickness, 0.0);
  EXPECT_EQ(state.Filters.Slot(1).Attenuation[10], 0.0);
  EXPECT_TRUE(ui.Drawing(kFilterList).empty());
  for (ControlName box :
       {kCursorEnergyBox, kCursorValueBox, kCopperHvlBox, kAluminumHvlBox, kMeasuredHvlBox}) {
    EXPECT_EQ(ui.Text(box), "") << box;
  }
  EXPECT_EQ(ui.Text(kTubeVoltageBox), "80");
  EXPECT_TRUE(ui.Selected(kSinglePhaseOption));
  // After Clear no spectrum is on the graph, so moving over it shows no cursor.
  OnGraphMouseMove(window, 2000.0f, 1000.0f);
  EXPECT_FALSE(ui.Visible(kCursorVerticalLine));
}

TEST_F(MainWindowTest, ReleaseEmptiesTheFilterSetAndEnablesSetting) {
  StartUp();
  engine::OptionalFilter copper{"Copper", 0.1, {}};
  copper.Attenuation[300] = 1.5;
  // Three copies fill slots 1 to 3, and Release must empty each of them.
  for (int k = 1; k <= 3; ++k) {
    state.Filters.Add(copper);
  }
  // Setting is disabled first so that Release enabling it can be seen.
  ui.SetEnabled(kSettingButton, false);
  ui.DrawText(kFilterList, "Copper");
  OnReleaseClick(window);
  EXPECT_EQ(state.Filters.Count(), 0);
  for (int k = 1; k <= 3; ++k) {
    EXPECT_EQ(state.Filters.Slot(k).Name, "");
    EXPECT_EQ(state.Filters.Slot(k).Thickness, 0.0);
    EXPECT_EQ(state.Filters.Slot(k).Attenuation[300], 0.0);
  }
  EXPECT_TRUE(ui.Drawing(kFilterList).empty());
  EXPECT_TRUE(ui.Enabled(kSettingButton));
}

TEST_F(MainWindowTest, OptionsSetTheirCodesOnlyWhenTheyBecomeSelected) {
  StartUp();
  using engine::Rectification;
  const struct {
    ControlName Option;
    Rectification Method;
  } rectification[] = {{kThreePhaseOption, Rectification::ThreePhase12Peak},
                       {kSinglePhaseOption, Rectification::SinglePhaseFullWave},
                       {kConstantPotentialOption, Rectification::ConstantPotential}};
  // UserSelect changes the selection before clicking, as the user does, and each option sets its
  // own rectification code.
  for (const auto& c : rectification) {
    UserSelect(c.Option);
    EXPECT_EQ(state.Rectification, c.Method) << c.Option;
  }
  // Selecting the option that is already selected raises nothing.
  state.Rectification = Rectification::SinglePhaseFullWave;
  SelectOption(window, kConstantPotentialOption);
  EXPECT_EQ(state.Rectification, Rectification::SinglePhaseFullWave);
  // Energy was not selected, so its reaction runs and sets both the quantity and the readout
  // caption.
  SelectOption(window, kEnergyOption);
  EXPECT_EQ(state.Quantity, engine::DisplayQuantity::Energy);
  EXPECT_EQ(ui.Caption(kReadoutCaption), "Relative energy");
}

TEST_F(MainWindowTest, CheckBoxReactsToEveryChangeOfState) {
  StartUp();
  // SetCheck from unchecked runs the reaction, as a click would.
  SetCheck(window, kMatchingCheck, true);
  EXPECT_EQ(state.MatchingMode, true);
  ui.SetText(kMeasuredHvlBox, "2");
  SetCheck(window, kMatchingCheck, true);  // no change: no reaction, focus request not repeated
  ui.Focus.clear();
  // The box is already checked, so SetCheck returns before the reaction and the cleared focus
  // stays empty.
  SetCheck(window, kMatchingCheck, true);
  EXPECT_TRUE(ui.Focus.empty());
  // Turning matching off blanks the measured HVL box filled above.
  SetCheck(window, kMatchingCheck, false);
  EXPECT_EQ(state.MatchingMode, false);
  EXPECT_EQ(ui.Text(kMeasuredHvlBox), "");
}

TEST_F(MainWindowTest, OkAndTheCloseControlEndTheProgram) {
  // The OK click and the window's close both end the program, also while the filter dialog is
  // open. A fresh Harness each time keeps Ended from carrying over from the first handler.
  for (auto handler : {OnOkClick, OnMainWindowClose}) {
    Harness t;
    t.StartUp();
    OpenFilterDialog(t.window);
    handler(t.window);
    EXPECT_TRUE(t.ui.Ended);
  }
}

TEST_F(MainWindowTest, ActionsDuringACalculationAreHeldBack) {
  StartUp();
  // With one filter in the set, a dropped Release shows as Count staying at 1.
  state.Filters.Add({"Lead", 0.0, {}});
  scripted.Materials["Tin.mix"] = Material("Tin");
  ui.Directory = {"Tin.mix"};
  OpenFilterDialog(window);
  ui.SelectedName = "Tin.mix";
  // The dialog is open with a readable Tin.mix selected and a thickness typed, so its OK would add
  // a filter if it ran.
  ui.SetText(kFilterThicknessBox, "1");
  int passes = 0;
  // The fake runs this hook when the calculation's pending-events pass processes events, so every
  // action below fires inside that pass.
  ui.OnPendingEvents = [&] {
    ++passes;
    OnCalculateClick(window);   // Calculate
    OnClearResetClick(window);  // Clear, Reset
    OnReleaseClick(window);     // Release
    OnSettingClick(window);     // Setting
    OnDialogOkClick(window);    // the dialog's OK
    OnGraphMouseMove(window, 2000.0f, 1000.0f);
  };
  Calculate(Tent(1.0));
  // The calculation processes pending events exactly once.
  EXPECT_EQ(passes, 1);
  // The nested Calculate was dropped, so the engine ran once.
  EXPECT_EQ(scripted.Calculations, 1);
  EXPECT_EQ(state.Filters.Count(), 1);
  EXPECT_EQ(state.Filters.Slot(1).Name, "Lead");
  EXPECT_TRUE(ui.Visible(kFilterDialog));
  // 1.0 is the peak of Tent(1.0), which shows that Clear was dropped and the first calculation
  // finished drawing.
  EXPECT_EQ(state.PlotMaximum, 1.0);
  EXPECT_EQ(state.CursorActive, false);
  EXPECT_TRUE(ui.Enabled(kOkButton));

  // Afterwards the window answers again.
  ui.OnPendingEvents = nullptr;
  // Once the hook is cleared and the calculation has returned, Release is no longer held back.
  OnReleaseClick(window);
  EXPECT_EQ(state.Filters.Count(), 0);
}

// A calculation the program refuses (here: B_FLUEN.dat cannot be written, or the measured HVL
// cannot be reached) draws nothing, so the window stays as it was: the controls that follow
// whether a spectrum is on the graph keep their states, and spectra drawn earlier keep their
// scale, their HVL boxes and the cursor readout.
TEST_F(MainWindowTest, RefusedCalculationLeavesTheWindowAsItWas) {
  const struct {
    const char* Name;
    bool Earlier;   // a spectrum is already on the graph
    bool Matching;  // refused by the matching, else by the calculation
  } cases[] = {{"first calculation refused", false, false},
               {"first matching refused", false, true},
               {"calculation refused over a spectrum", true, false},
               {"matching refused over a spectrum", true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Harness t;
    t.StartUp();
    // Tent(2.0) provides the earlier spectrum, with the scripted HVLs 2.345 and 0.123.
    if (c.Earlier)
      t.Calculate(Tent(2.0));
    if (c.Matching) {
      t.ui.SetEnabled(kMatchingCheck, true);  // reachable only after a calculation; forced here
      t.UserCheck(kMatchingCheck, true);
      t.ui.SetText(kMeasuredHvlBox, "40");
      // With MatchReaches false, the scripted matcher fails for the measured 40.
      t.scripted.MatchReaches = false;
    } else {
      // The exchange-file write fails, so the calculation is refused before anything is plotted.
      t.scripted.CalculationFailure = ScriptedEngine::Failure::BeforePlot;
    }
    // These snapshots are taken just before the refused click.
    const std::vector<std::string> graph = t.ui.Drawing(kGraph);
    const double plot_maximum = t.state.PlotMaximum;

    t.Calculate(Tent(5.0));
    ASSERT_EQ(t.ui.Warnings.size(), 1u);
    // 2.5 is the start-up inherent filtration, and a refused match must not write into it.
    EXPECT_EQ(t.ui.Text(kInherentFilterBox), "2.5");
    EXPECT_EQ(t.ui.Drawing(kGraph), graph);
    EXPECT_EQ(t.state.PlotMaximum, plot_maximum);
    EXPECT_EQ(t.ui.Enabled(kOkButton), c.Earlier);
    // The matching check stays enabled when an earlier spectrum is on the graph, or because the
    // case forced it on.
    EXPECT_EQ(t.ui.Enabled(kMatchingCheck), c.Earlier || c.Matching);
    for (ControlName option : {kPhotonNumberOption, kExposureOption, kEnergyOption}) {
      // The quantity options stay enabled only while no spectrum is on the graph.
      EXPECT_EQ(t.ui.Enabled(option), !c.Earlier) << option;
    }
    EXPECT_EQ(t.ui.Text(kAluminumHvlBox), c.Earlier ? "2.345" : "");
    EXPECT_EQ(t.ui.Text(kCopperHvlBox), c.Earlier ? "0.123" : "");
    // The cursor reads the earlier spectrum at its peak, or nothing without one.
    OnGraphMouseMove(t.window, 2500.0f, 1000.0f);
    EXPECT_EQ(t.state.CursorActive, c.Earlier);
    EXPECT_EQ(t.ui.Text(kCursorValueBox), c.Earlier ? "100.000" : "");
  }
}

}  // namespace
}  // namespace calculator::testing
