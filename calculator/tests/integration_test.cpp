// The window logic driving the spectrum engine itself, headless, in a scratch working
// directory with a synthetic attenuation table and material files.
#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "calculator/control_names.h"
#include "calculator/cursor.h"
#include "calculator/filter_dialog.h"
#include "calculator/main_window.h"
#include "calculator/tests/fake_controls.h"
#include "engine/text_number.h"
#include "testing/engine/synthetic_attenuation.h"

namespace calculator::testing {
namespace {

// A material file in the fixed-column layout: energies from 1 keV to 200 keV, falling
// coefficients (or, for a broken file, energies that go back down).
std::string MaterialText(const std::string& name, double density, bool broken) {
  const double energies[] = {0.001, 0.01, 0.05, 0.1, 0.2};
  std::string text = name + "\r\n" + std::to_string(density) + "\r\n5\r\n";
  for (int r = 0; r < 5; ++r) {
    const double e = broken && r == 3 ? 0.005 : energies[r];
    const double falling = std::pow(e / 0.001, -2.5);
    char row[80];
    std::snprintf(row, sizeof row, "%9.3E%10.3E%10.3E%10.3E%10.3E%10.3E\r\n", e, 5.0 * falling, 0.2,
                  4000.0 * falling, 0.0, 0.0);
    text += row;
  }
  return text;
}

std::vector<std::string> Lines(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    lines.push_back(line);
  }
  return lines;
}

class RealEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::temp_directory_path() /
           ("calculator_tests_" + std::to_string(getpid()) + "_" + info->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    std::ofstream("Mus-KV.dat", std::ios::binary) << engine::testing::SyntheticTableText();
    std::ofstream("Tin.mix", std::ios::binary) << MaterialText("Tin", 7.31, false);
    std::ofstream("Broken.ele", std::ios::binary) << MaterialText("Broken", 1.0, true);
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
      ui.Directory.push_back(entry.path().filename().string());
    }
    std::sort(ui.Directory.begin(), ui.Directory.end());
  }
  void TearDown() override {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(dir_);
  }

  void UserCheck(std::string_view box, bool checked) {
    ui.SetChecked(box, checked);
    Click(window, box);
  }
  void UserSelect(std::string_view option) {
    ui.Select(option);
    Click(window, option);
  }
  void StoreFilter(const std::string& file, const std::string& thickness) {
    OnSettingClick(window);
    ui.SelectedName = file;
    OnMaterialFileClick(window);
    ui.SetText(kFilterThicknessBox, thickness);
    OnThicknessKeyDown(window, kKeyEnter);
    OnDialogOkClick(window);
  }
  int SpectrumSteps() const {
    int steps = 0;
    for (const std::string& op : ui.Drawing(kGraph)) {
      steps += op.starts_with("LineTo") ? 1 : 0;
    }
    return steps;
  }

  calculator::CalculatorState state;
  FakeControls ui;
  Window window{state, ui, editions::English(), SpectrumEngine()};
  std::filesystem::path dir_;
  std::filesystem::path previous_;
};

TEST_F(RealEngineTest, CalculateMatchFiltersCursorAndClear) {
  OnMainWindowLoad(window);
  ASSERT_TRUE(ui.Warnings.empty());
  EXPECT_EQ(ui.FileList, std::vector<std::string>{});

  // Conditions: 80 kV, three-phase 12-peak. The pending-events pass comes after B_FLUEN.dat is
  // written and before the spectrum is drawn.
  ui.SetText(kTubeVoltageBox, "80");
  UserSelect(kThreePhaseOption);
  std::vector<int> steps_at_passes;
  ui.OnPendingEvents = [&] {
    EXPECT_TRUE(std::filesystem::exists("B_FLUEN.dat"));
    steps_at_passes.push_back(SpectrumSteps());
  };
  OnCalculateClick(window);
  ASSERT_TRUE(ui.Warnings.empty()) << ui.Warnings[0];
  std::vector<std::string> file = Lines("B_FLUEN.dat");
  ASSERT_EQ(file.size(), 310u);
  EXPECT_EQ(file[0], " 3-phase 12-peaks");
  EXPECT_EQ(file[1], " Tube voltage = 80 kV");
  EXPECT_EQ(file[3], " Inherent filtration = 2.5 mmAl");
  EXPECT_EQ(SpectrumSteps(), 600);
  EXPECT_GT(state.PlotMaximum, 0.0);
  const double hvl = engine::TextToNumber(ui.Text(kAluminumHvlBox));
  EXPECT_GT(hvl, 0.5);
  EXPECT_EQ(ui.Text(kAluminumHvlBox).size(), 5u);  // "#0.000" for a few mm
  EXPECT_TRUE(ui.Enabled(kOkButton));
  EXPECT_TRUE(ui.Enabled(kMatchingCheck));
  EXPECT_EQ(ui.PendingEventPasses, 1);
  EXPECT_EQ(steps_at_passes, std::vector<int>{0});

  // Matching to a harder beam: the inherent filtration grows. Two passes (after the search,
  // in the final calculation), both before the spectrum is drawn.
  UserCheck(kMatchingCheck, true);
  char measured[16];
  std::snprintf(measured, sizeof measured, "%.3f", hvl + 0.5);
  ui.SetText(kMeasuredHvlBox, measured);
  OnCalculateClick(window);
  ASSERT_TRUE(ui.Warnings.empty()) << ui.Warnings[0];
  EXPECT_GT(engine::TextToNumber(ui.Text(kInherentFilterBox)), 2.5);
  EXPECT_NEAR(engine::TextToNumber(ui.Text(kAluminumHvlBox)), hvl + 0.5, 0.01);
  EXPECT_EQ(Lines("B_FLUEN.dat")[3],
            " Inherent filtration = " + ui.Text(kInherentFilterBox) + " mmAl");
  EXPECT_EQ(SpectrumSteps(), 1200);  // the matching run draws only its final spectrum
  EXPECT_EQ(steps_at_passes, (std::vector<int>{0, 600, 600}));
  ui.OnPendingEvents = nullptr;

  // Three optional filters; the third turns "Setting" off.
  StoreFilter("Tin.mix", "0.5");
  EXPECT_EQ(ui.FileList, (std::vector<std::string>{"Broken.ele", "Tin.mix"}));
  EXPECT_EQ(ui.Caption(kMaterialNameLabel), "Tin");
  StoreFilter("Tin.mix", "0.1");
  StoreFilter("Tin.mix", "2.5mm");
  EXPECT_EQ(state.Filters.Count(), 3);
  EXPECT_FALSE(ui.Enabled(kSettingButton));
  EXPECT_GT(state.Filters.Slot(3).Attenuation[100], 0.0);
  EXPECT_EQ(ui.Drawing(kFilterList).back(), "Text 2.5mm");

  UserCheck(kMatchingCheck, false);
  OnCalculateClick(window);
  file = Lines("B_FLUEN.dat");
  EXPECT_EQ(file[6], " Optional filter (1) = Tin : 0.5 mm");
  EXPECT_EQ(file[8], " Optional filter (3) = Tin : 2.5 mm");

  // The cursor at x = 2000 lies on bin 67 (33.5 keV).
  OnGraphMouseMove(window, 2000.0f, 1000.0f);
  EXPECT_EQ(ui.Text(kCursorEnergyBox), "33.5");
  EXPECT_FALSE(ui.Text(kCursorValueBox).empty());
  OnMainWindowKeyDown(window, kKeyRight);
  EXPECT_EQ(ui.Text(kCursorEnergyBox), "34.0");

  OnClearResetClick(window);
  EXPECT_EQ(state.PlotMaximum, 0.0);
  EXPECT_EQ(state.Filters.Count(), 0);
  EXPECT_TRUE(ui.Enabled(kSettingButton));
  EXPECT_EQ(SpectrumSteps(), 0);
  EXPECT_TRUE(ui.Warnings.empty());
}

// Refused calculations draw nothing and leave the earlier spectrum on the graph as it was: its
// scale, its HVL boxes and the cursor readout.
TEST_F(RealEngineTest, NoPhotonsThroughTheFiltrationDrawsNothingAndKeepsTheEarlierSpectrum) {
  OnMainWindowLoad(window);
  OnCalculateClick(window);
  ASSERT_EQ(SpectrumSteps(), 600);
  const double plot_maximum = state.PlotMaximum;
  const std::string hvl = ui.Text(kAluminumHvlBox);
  ui.SetText(kCopperFilterBox, "100000");  // 100 m of copper
  OnCalculateClick(window);
  ASSERT_EQ(ui.Warnings.size(), 1u);
  EXPECT_EQ(SpectrumSteps(), 600);
  EXPECT_EQ(state.PlotMaximum, plot_maximum);
  EXPECT_EQ(ui.Text(kAluminumHvlBox), hvl);
  OnGraphMouseMove(window, 2000.0f, 1000.0f);
  EXPECT_EQ(state.CursorActive, true);
  EXPECT_NE(ui.Text(kCursorValueBox), "0.000");
}

TEST_F(RealEngineTest, UnreachableMeasuredHvlWarnsAndKeepsTheFiltration) {
  OnMainWindowLoad(window);
  OnCalculateClick(window);
  const double plot_maximum = state.PlotMaximum;
  const std::string hvl = ui.Text(kAluminumHvlBox);
  UserCheck(kMatchingCheck, true);
  ui.SetText(kMeasuredHvlBox, "0.0001");
  OnCalculateClick(window);
  ASSERT_EQ(ui.Warnings.size(), 1u);
  EXPECT_NE(ui.Warnings[0].find("0.0001"), std::string::npos);
  EXPECT_EQ(ui.Text(kInherentFilterBox), "2.5");
  EXPECT_EQ(SpectrumSteps(), 600);
  EXPECT_EQ(ui.Text(kAluminumHvlBox), hvl);
  EXPECT_EQ(state.PlotMaximum, plot_maximum);
}

TEST_F(RealEngineTest, BrokenMaterialFileIsNamedAndTakesNoSlot) {
  OnMainWindowLoad(window);
  StoreFilter("Tin.mix", "1");
  StoreFilter("Tin.mix", "1");
  StoreFilter("Broken.ele", "1");
  ASSERT_EQ(ui.Warnings.size(), 1u);
  EXPECT_NE(ui.Warnings[0].find("Broken.ele"), std::string::npos);
  EXPECT_EQ(state.Filters.Count(), 2);
  EXPECT_TRUE(ui.Enabled(kSettingButton));
  EXPECT_TRUE(ui.Visible(kFilterDialog));
}

TEST_F(RealEngineTest, ActionsInTheEnginesEventPassDoNotRunInsideIt) {
  OnMainWindowLoad(window);
  StoreFilter("Tin.mix", "1");
  ui.OnPendingEvents = [&] {
    OnCalculateClick(window);
    OnClearResetClick(window);
    OnReleaseClick(window);
    OnSettingClick(window);
  };
  OnCalculateClick(window);
  EXPECT_EQ(ui.PendingEventPasses, 1);
  EXPECT_EQ(state.Filters.Count(), 1);
  EXPECT_EQ(SpectrumSteps(), 600);
  EXPECT_EQ(Lines("B_FLUEN.dat")[6], " Optional filter (1) = Tin : 1 mm");
}

// The same session in both editions: three material files whose name lines are Shift-JIS, UTF-8
// and Latin-1, full-width digits and a micro sign typed into boxes. Neither edition refuses
// anything, and their files differ only in the header labels: names keep their file's bytes,
// box texts are Shift-JIS with "?" for what code page 932 cannot hold.
TEST_F(RealEngineTest, BothEditionsWriteTheSameBytesApartFromTheLabels) {
  const std::string sjis_name = "\x83\x41\x83\x8B\x83\x7E";              // "アルミ" in Shift-JIS
  const std::string utf8_name = "\xE3\x82\xA2\xE3\x83\xAB\xE3\x83\x9F";  // "アルミ" in UTF-8
  const std::string latin1_name = "\xB5-Foil";                           // "µ-Foil" in Latin-1
  std::ofstream("Sjis.mix", std::ios::binary) << MaterialText(sjis_name, 2.7, false);
  std::ofstream("Utf8.mix", std::ios::binary) << MaterialText(utf8_name, 2.7, false);
  std::ofstream("Latin1.mix", std::ios::binary) << MaterialText(latin1_name, 2.7, false);

  struct Run {
    std::vector<std::string> Lines;
    std::vector<std::string> Shown;   // the names as the dialog previewed them
    std::vector<std::string> Listed;  // the filter list's drawing
  };
  auto run = [&](const editions::Edition& edition) {
    calculator::CalculatorState run_state;
    FakeControls run_ui;
    Window run_window{run_state, run_ui, edition, SpectrumEngine()};
    OnMainWindowLoad(run_window);
    Run r;
    for (const char* file : {"Sjis.mix", "Utf8.mix", "Latin1.mix"}) {
      OnSettingClick(run_window);
      run_ui.SelectedName = file;
      OnMaterialFileClick(run_window);
      r.Shown.push_back(run_ui.Caption(kMaterialNameLabel));
      run_ui.SetText(kFilterThicknessBox, "0.01");
      OnDialogOkClick(run_window);
    }
    run_ui.SetText(kAluminumFilterBox, "\xEF\xBC\x91\xEF\xBC\x92");  // full-width "１２"
    run_ui.SetText(kCopperFilterBox, "0\xC2\xB5");                   // "0µ"
    OnCalculateClick(run_window);
    EXPECT_TRUE(run_ui.Warnings.empty()) << edition.Texts->Code << ": " << run_ui.Warnings[0];
    r.Lines = Lines("B_FLUEN.dat");
    r.Listed = run_ui.Drawing(kFilterList);
    return r;
  };
  const Run en = run(editions::English());
  const Run ja = run(editions::Japanese());
  ASSERT_EQ(en.Lines.size(), 310u);
  ASSERT_EQ(ja.Lines.size(), 310u);

  // Data lines and trailer: the same bytes.
  EXPECT_TRUE(std::equal(en.Lines.begin() + 9, en.Lines.end(), ja.Lines.begin() + 9));
  // Header: the same inserted bytes behind each edition's label.
  const std::pair<int, std::string> inserted[] = {{4, " = \x82\x50\x82\x51 mm"},
                                                  {5, " = 0? mm"},
                                                  {6, " = " + sjis_name + " : 0.01 mm"},
                                                  {7, " = " + utf8_name + " : 0.01 mm"},
                                                  {8, " = " + latin1_name + " : 0.01 mm"}};
  for (const auto& [line, tail] : inserted) {
    for (const Run* r : {&en, &ja}) {
      EXPECT_TRUE(r->Lines[line].ends_with(tail)) << line << ": " << r->Lines[line];
    }
  }
  // Shown: UTF-8 as it is, else read as Shift-JIS (the Latin-1 micro sign is a half-width
  // katakana there).
  const std::vector<std::string> shown = {utf8_name, utf8_name, "\xEF\xBD\xB5-Foil"};
  EXPECT_EQ(en.Shown, shown);
  EXPECT_EQ(ja.Shown, shown);
  for (const std::string& name : shown) {
    EXPECT_NE(std::find(en.Listed.begin(), en.Listed.end(), "Text " + name), en.Listed.end());
  }
}

TEST_F(RealEngineTest, MissingAttenuationTableEndsTheProgram) {
  std::filesystem::remove("Mus-KV.dat");
  OnMainWindowLoad(window);
  ASSERT_EQ(ui.Warnings.size(), 1u);
  // The message names the file, the folder it was looked for in and where the shipped copy is
  // (the checkout's data/ for a program of the build tree).
  EXPECT_EQ(ui.Warnings[0].rfind("Mus-KV.dat: cannot be opened\nLooked for Mus-KV.dat in " +
                                     std::filesystem::current_path().string() +
                                     "; the shipped copy is in ",
                                 0),
            0u)
      << ui.Warnings[0];
  EXPECT_TRUE(ui.Ended);
}

}  // namespace
}  // namespace calculator::testing
