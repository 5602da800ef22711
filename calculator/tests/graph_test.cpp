// The drawings on the graph Picture3, compared operation by operation with the coordinates of
// the graph layout.
#include <cmath>
#include <string>
#include <vector>

#include "calculator/control_names.h"
#include "calculator/tests/scripted_window.h"

namespace calculator::testing {
namespace {

using GraphTest = ScriptedWindowTest;

// Expected empty graph: width 1, grey vertical lines every 300 from x 1300 to 5200, horizontal
// lines every 200 from y 300 to 1900, the tick and axis texts, the given title, then the black
// frame at width 2.
std::vector<std::string> EmptyGraph(const std::vector<std::string>& title) {
  std::vector<std::string> ops = {"Width 1"};
  for (int x = 1300; x <= 5200; x += 300) {
    // std::to_string of a whole coordinate matches the recorded %.9g text, e.g. "1300" for both.
    ops.push_back("Line " + std::to_string(x) + ",100 " + std::to_string(x) + ",2100 #808080");
  }
  for (int y = 300; y <= 1900; y += 200) {
    ops.push_back("Line 1000," + std::to_string(y) + " 5500," + std::to_string(y) + " #808080");
  }
  const std::vector<std::string> texts = {
      "At 1000,2120", "Text 0",       "At 2450,2120", "Text 50",      "At 3900,2120",
      "Text 100",     "At 5400,2120", "Text 150",     "At 3750,2250", "Text Photon energy in keV",
      "At 200,500",   "Text Relative"};
  ops.insert(ops.end(), texts.begin(), texts.end());
  ops.insert(ops.end(), title.begin(), title.end());
  ops.push_back("Width 2");
  ops.push_back("Box 1000,100 5500,2100 #000000");
  return ops;
}

TEST_F(GraphTest, EmptyGraphDrawsGridTicksTitlesAndFrame) {
  StartUp();
  EXPECT_EQ(ui.Drawing(kGraph),
            EmptyGraph({"At 230,700", "Text Photon", "At 260,900", "Text number"}));
  // The count checks each part: 2 width operations, 14 vertical and 9 horizontal lines, 12 tick
  // and label operations, a 4-operation title and 1 frame, 42 in all.
  EXPECT_EQ(ui.Drawing(kGraph).size(), 2u + 14u + 9u + 12u + 4u + 1u);
}

// The empty graph of Clear, Reset (and of the start-up) comes without optional filters.
TEST_F(GraphTest, EmptyGraphStartsWithoutOptionalFilters) {
  state.Quantity = engine::DisplayQuantity::PhotonNumber;
  engine::OptionalFilter filter{"Tin", 0.1, {}};
  filter.Attenuation[150] = 4.0;
  for (int k = 1; k <= 3; ++k) {
    state.Filters.Add(filter);
  }
  ui.SetEnabled(kSettingButton, false);
  OnClearResetClick(window);
  EXPECT_EQ(state.Filters.Count(), 0);
  EXPECT_EQ(state.Filters.Slot(2).Attenuation[150], 0.0);
  EXPECT_TRUE(ui.Enabled(kSettingButton));
}

TEST_F(GraphTest, ClearAfterExposureRedrawsTheEmptyGraphWithTheExposureTitle) {
  StartUp();
  UserSelect(kExposureOption);
  Calculate(Tent(5.0));
  OnClearResetClick(window);
  EXPECT_EQ(ui.Drawing(kGraph), EmptyGraph({"At 230,700", "Text Exposure"}));
}

TEST_F(GraphTest, QuantityLabelErasesOnlyTheOldTitle) {
  struct Case {
    int Quantity;
    std::vector<std::string> Title;
    std::string Caption;
  };
  const std::vector<Case> cases = {
      {1, {"At 230,700", "Text Photon", "At 260,900", "Text number"}, "Relative fluence"},
      {2, {"At 230,700", "Text Exposure"}, "Relative exposure"},
      {3, {"At 230,700", "Text Energy"}, "Relative energy"},
  };
  for (const Case& c : cases) {
    // Because the graph is cleared first, the expected list holds only the white fill over the
    // title area and the new title.
    ui.ClearPicture(kGraph);
    // The cases give each quantity as its numeric value, 1 to 3, cast to the enum.
    ShowQuantityLabel(window, static_cast<engine::DisplayQuantity>(c.Quantity));
    std::vector<std::string> expected = {"Fill 0,690 980,1100 #FFFFFF"};
    expected.insert(expected.end(), c.Title.begin(), c.Title.end());
    EXPECT_EQ(ui.Drawing(kGraph), expected) << c.Quantity;
    EXPECT_EQ(ui.Caption(kReadoutCaption), c.Caption);
    EXPECT_EQ(state.Quantity, static_cast<engine::DisplayQuantity>(c.Quantity));
  }
}

TEST_F(GraphTest, JapaneseEditionRelabelsTheReadoutCaption) {
  Window ja{state, ui, editions::Japanese(), procedures};
  ShowQuantityLabel(ja, engine::DisplayQuantity::Exposure);
  EXPECT_EQ(ui.Caption(kReadoutCaption), "相対照射線量");
}

TEST_F(GraphTest, SpectrumIsAStaircaseFromTheOriginToJustRightOfTheFrame) {
  // A 50 kV-like spectrum: photons up to bin 100 only, maximum 3 at bin 40.
  state.Spectrum = Tent(3.0, 40);
  for (int i = 101; i <= engine::kBinCount; ++i) {
    state.Spectrum[i] = 0.0;
  }
  state.PlotMaximum = 3.0;
  ASSERT_TRUE(PlotSpectrum(window));

  const std::vector<std::string>& ops = ui.Drawing(kGraph);
  // Two opening operations, two LineTo steps for each of 300 bins, then the closing width and
  // frame.
  ASSERT_EQ(ops.size(), 2u + 600u + 2u);
  EXPECT_EQ(ops[0], "Width 2");
  EXPECT_EQ(ops[1], "Pixel 1000,2100 #000000");
  // Bin 1 holds 3 * 0.61 = 1.83: y = 2100 - 2000 * 1.83 / 3 = 880, up to float rounding.
  const float y1 = static_cast<float>(2100.0 - 2000.0 * state.Spectrum[1] / 3.0);
  char expected[64];
  std::snprintf(expected, sizeof expected, "LineTo 1007.5,%.9g #FF0000", double{y1});
  EXPECT_EQ(ops[2], expected);
  std::snprintf(expected, sizeof expected, "LineTo 1022.5,%.9g #FF0000", double{y1});
  EXPECT_EQ(ops[3], expected);
  // The maximum lies on the frame's top edge.
  EXPECT_EQ(ops[2 + 2 * 39], "LineTo 1592.5,100 #FF0000");
  EXPECT_EQ(ops[2 + 2 * 39 + 1], "LineTo 1607.5,100 #FF0000");
  // Above 50 keV the steps lie on the bottom edge up to x = 5507.5.
  EXPECT_EQ(ops[2 + 2 * 100], "LineTo 2507.5,2100 #FF0000");
  EXPECT_EQ(ops[601], "LineTo 5507.5,2100 #FF0000");
  EXPECT_EQ(ops[602], "Width 2");
  EXPECT_EQ(ops[603], "Box 1000,100 5500,2100 #000000");
  EXPECT_EQ(ui.LineColors[std::string(kCursorVerticalLine)], (Rgb{255, 0, 0}));
  EXPECT_EQ(ui.LineColors[std::string(kCursorHorizontalLine)], (Rgb{255, 0, 0}));
}

TEST_F(GraphTest, ColourIsTheFirstSelectedOptionOrBlack) {
  struct Case {
    ControlName Option;
    int Palette;
    Rgb Color;
  };
  const Case cases[] = {
      {kRedOption, 12, {255, 0, 0}},    {kBlueOption, 9, {0, 0, 255}},
      {kGreenOption, 10, {0, 255, 0}},  {kMagentaOption, 13, {255, 0, 255}},
      {kCyanOption, 11, {0, 255, 255}}, {"Option6", 0, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    ui.Select(c.Option);
    state.Spectrum = Tent(1.0);
    state.PlotMaximum = 1.0;
    PlotSpectrum(window);
    EXPECT_EQ(state.DrawColorCode, c.Palette) << c.Option;
    EXPECT_EQ(ui.LineColors[std::string(kCursorVerticalLine)], c.Color) << c.Option;
    // Also checks that the palette code maps back to the same colour.
    EXPECT_EQ(PaletteColor(c.Palette), c.Color);
  }
}

TEST_F(GraphTest, ReferenceScaleCarriesAcrossTwoCalculations) {
  StartUp();
  UserCheck(kReferenceCheck, true);
  Calculate(Tent(10.0));
  EXPECT_EQ(state.Reference, ReferenceState::Captured);
  EXPECT_EQ(state.ReferenceMaximum, 10.0);
  EXPECT_FALSE(ui.Checked(kReferenceCheck));
  EXPECT_FALSE(ui.Enabled(kReferenceCheck));

  // A second colour shows that the HVL boxes follow the spectrum drawn last.
  ui.Select(kBlueOption);
  ui.ClearPicture(kGraph);
  Calculate(Tent(20.0));
  // Drawn on the reference's maximum: the peak of 20 rises to y = 2100 - 2000 * 2 = -1900.
  EXPECT_EQ(state.PlotMaximum, 10.0);
  // Index 2 + 2 × 99 is the first step of bin 100, at x = 1007.5 + 15 × 99 = 2492.5.
  EXPECT_EQ(ui.Drawing(kGraph)[2 + 2 * 99], "LineTo 2492.5,-1900 #0000FF");
  EXPECT_FALSE(ui.Enabled(kReferenceCheck));
  // Both spectra's colour goes to the HVL boxes and cursor lines: the last one's, blue.
  EXPECT_EQ(ui.ForeColor(kAluminumHvlBox), (Rgb{0, 0, 255}));
  EXPECT_EQ(ui.ForeColor(kCopperHvlBox), (Rgb{0, 0, 255}));
}

TEST_F(GraphTest, SpectrumWithoutPhotonsDrawsNothingAndKeepsTheReferencePending) {
  StartUp();
  UserCheck(kReferenceCheck, true);
  const std::size_t before = ui.Drawing(kGraph).size();
  // An all-zero grid has no photons, so no plot maximum is set and the reference request stays
  // pending.
  Calculate(engine::GridArray{});
  EXPECT_EQ(ui.Drawing(kGraph).size(), before);
  EXPECT_EQ(state.PlotMaximum, 0.0);
  EXPECT_EQ(state.Reference, ReferenceState::Requested);
  // With no spectrum drawn, moving over the graph leaves the cursor inactive, its line hidden and
  // its readout empty.
  OnGraphMouseMove(window, 2000.0f, 1000.0f);
  EXPECT_EQ(state.CursorActive, false);
  EXPECT_FALSE(ui.Visible(kCursorVerticalLine));
  EXPECT_EQ(ui.Text(kCursorValueBox), "");

  // The next spectrum with photons becomes the reference.
  Calculate(Tent(4.0));
  EXPECT_EQ(state.Reference, ReferenceState::Captured);
  EXPECT_EQ(state.ReferenceMaximum, 4.0);
}

}  // namespace
}  // namespace calculator::testing
