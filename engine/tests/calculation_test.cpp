// The Calculate procedure and the HVL matching, driven through a window stand-in.
#include "engine/calculation.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "common/file_replace.h"
#include "engine/exchange_file.h"
#include "engine/filtration.h"
#include "engine/number_format.h"
#include "engine/tests/synthetic_attenuation.h"
#include "engine/tests/test_support.h"
#include "engine/text_number.h"
#include "engine/tube_spectrum.h"

namespace engine::testing {
namespace {

class CalculationTest : public ScratchDirectory {
 protected:
  void SetUp() override {
    ScratchDirectory::SetUp();
    FillSyntheticTable(state_);
    state_.DisplayQuantity = kPhotonNumber;
    state_.RectificationCode = 1;
  }

  // The HVL (cm Al / mm Cu) the matching's trial computes at inherent filtration t (cm) with
  // the window's other conditions.
  double TrialHvl(double t, Absorber absorber) {
    SharedState s = state_;
    const double kvp = TextToNumber(window_.texts["Text1"]);
    for (int i = 1; i <= kBinCount; ++i)
      s.Spectrum[i] = 0.0;
    ComputeTubeSpectrum(s, kvp, TextToNumber(window_.texts["Text5"]), s.RectificationCode);
    ApplyFiltration(s, s.Spectrum, s.FilteredSpectrum, kvp, t,
                    TextToNumber(window_.texts["Text3"]) * 0.1,
                    TextToNumber(window_.texts["Text4"]) * 0.1);
    return *HalfValueLayer(s, s.FilteredSpectrum, kvp, absorber, s.HvlWork);
  }

  SharedState state_;
  FakeWindow window_;
};

TEST_F(CalculationTest, StartUpValuesGiveFileBoxesAndPlotInOrder) {
  ASSERT_TRUE(CalculateSpectrum(state_, window_));
  EXPECT_TRUE(window_.failures.empty());
  EXPECT_EQ(window_.calls, (std::vector<std::string>{"events", "plot"}));
  EXPECT_TRUE(std::filesystem::exists(kExchangeFile));
  // Plausible HVLs of a 100 kV beam behind 2.5 mm Al.
  const double hvl_al = TextToNumber(window_.texts["Text9"]);
  const double hvl_cu = TextToNumber(window_.texts["Text8"]);
  EXPECT_GT(hvl_al, 1.0);
  EXPECT_LT(hvl_al, 10.0);
  EXPECT_GT(hvl_cu, 0.02);
  EXPECT_LT(hvl_cu, 1.0);
  EXPECT_EQ(state_.Spectrum[0], 0.0);
  EXPECT_EQ(state_.Spectrum[1], 0.0);
  EXPECT_EQ(state_.Spectrum[200], 0.0);
  EXPECT_GT(state_.PlotMaximum, 0.0);
  EXPECT_EQ(window_.plotted_maximum, state_.PlotMaximum);
}

}  // namespace
}  // namespace engine::testing

namespace engine::testing {
namespace {

TEST_F(CalculationTest, TubeVoltageIsLimitedAndTheBoxShowsTheLimit) {
  const struct {
    const char* typed;
    const char* box;
    int highest_bin;
  } cases[] = {{"abc", "20", 39},
               {"150.5", "150", 299},
               {"1e999", "150", 299},
               {"  120", "  120", 239},
               {"100.0", "100.0", 199}};
  for (const auto& c : cases) {
    window_.texts["Text1"] = c.typed;
    ASSERT_TRUE(CalculateSpectrum(state_, window_)) << c.typed;
    EXPECT_EQ(window_.texts["Text1"], c.box);
    EXPECT_GT(state_.Spectrum[c.highest_bin], 0.0) << c.typed;
    EXPECT_EQ(state_.Spectrum[c.highest_bin + 1], 0.0) << c.typed;
    const std::vector<std::string> lines = CrlfLines(ReadFile(kExchangeFile));
    EXPECT_EQ(lines[1], std::string(" Tube voltage = ") + c.box + " kV");
  }
}

TEST_F(CalculationTest, DisplayQuantityChangesOnlyTheGraph) {
  ASSERT_TRUE(CalculateSpectrum(state_, window_));
  const std::string file = ReadFile(kExchangeFile);
  const std::string text9 = window_.texts["Text9"], text8 = window_.texts["Text8"];
  const GridArray photons = state_.Spectrum;
  for (int quantity : {kExposure, kEnergy}) {
    state_.DisplayQuantity = quantity;
    ASSERT_TRUE(CalculateSpectrum(state_, window_));
    EXPECT_EQ(ReadFile(kExchangeFile), file);
    EXPECT_EQ(window_.texts["Text9"], text9);
    EXPECT_EQ(window_.texts["Text8"], text8);
    EXPECT_NE(state_.Spectrum, photons);
    EXPECT_EQ(state_.PhotonSpectrum, photons);
  }
}

// The trailer holds the calculation's own peak even when the window then draws against a
// reference scale.
TEST_F(CalculationTest, TrailerHoldsThePeakWrittenBeforePlotting) {
  struct ReferenceWindow : FakeWindow {
    void PlotSpectrum(SharedState& state) override {
      state.PlotMaximum = 12345.0;
      FakeWindow::PlotSpectrum(state);
    }
  } window;
  ASSERT_TRUE(CalculateSpectrum(state_, window));
  const double peak = SpectrumPeak(state_.PhotonSpectrum, 100);
  EXPECT_EQ(CrlfLines(ReadFile(kExchangeFile))[309], NumberToText(peak * 1000));
}

TEST_F(CalculationTest, UnusableInputsAreRejectedBeforeComputing) {
  WriteFile(kExchangeFile, "previous");
  state_.PlotMaximum = 7.0;
  const struct {
    const char* box;
    const char* text;
    const char* message;
  } cases[] = {{"Text5", "0", "Target angle '0': its tangent is zero"},
               {"Text5", "-0", "Target angle '-0': its tangent is zero"},
               {"Text5", "1e999", "Target angle '1e999' is not a finite number"},
               {"Text2", "1e400", "Inherent filtration '1e400' is not a finite number"},
               {"Text3", "-1e400", "Added filter (Al) '-1e400' is not a finite number"},
               {"Text4", "9e999", "Added filter (Cu) '9e999' is not a finite number"},
               // Everything filtered out: no photon left to normalise by.
               {"Text4", "1e5", "No photon passes the filtration"},
               // 180 deg with pi = 3.14159 has a tiny tangent: the escape factor overflows.
               {"Text5", "180", "out of the number range"}};
  for (const auto& c : cases) {
    FakeWindow window;
    window.texts[c.box] = c.text;
    EXPECT_FALSE(CalculateSpectrum(state_, window)) << c.text;
    ASSERT_EQ(window.failures.size(), 1u) << c.text;
    EXPECT_NE(window.failures[0].find(c.message), std::string::npos) << window.failures[0];
    EXPECT_TRUE(window.calls.empty());
    EXPECT_EQ(window.texts["Text9"], "");
    EXPECT_EQ(ReadFile(kExchangeFile), "previous");
    EXPECT_EQ(state_.PlotMaximum, 7.0);
    for (int i = 1; i <= kBinCount; ++i)
      ASSERT_EQ(state_.Spectrum[i], 0.0) << c.text;
  }
}

TEST_F(CalculationTest, UnwritableExchangeFileIsReported) {
  std::filesystem::create_directory(common::TemporaryPathFor(kExchangeFile));
  EXPECT_FALSE(CalculateSpectrum(state_, window_));
  ASSERT_EQ(window_.failures.size(), 1u);
  EXPECT_NE(window_.failures[0].find("B_FLUEN.dat"), std::string::npos);
  EXPECT_TRUE(window_.calls.empty());
}

TEST_F(CalculationTest, HvlBeyondTheSearchRangeShowsTheMarker) {
  // An aluminium so transparent that 30 mm cannot halve the beam.
  for (double& mu : state_.MuAluminum)
    mu = 0.01;
  ASSERT_TRUE(CalculateSpectrum(state_, window_));
  EXPECT_EQ(window_.texts["Text9"], kHvlNotFoundText);
  EXPECT_NE(window_.texts["Text8"], kHvlNotFoundText);
  EXPECT_TRUE(window_.failures.empty());
}

TEST_F(CalculationTest, MatchingDownToANegativeInherentFiltration) {
  // A measured HVL whose interpolation lands on -0.12 mm: one fifth of the way from the trial
  // at -0.1 mm to the trial at -0.2 mm. The added 1 mm Al keeps the total aluminium positive.
  window_.texts["Text3"] = "1";
  const double h1 = TrialHvl(-0.01, Absorber::Aluminum);
  const double h2 = TrialHvl(-0.02, Absorber::Aluminum);
  const double measured_cm = h1 + 0.2 * (h2 - h1);
  window_.texts["Text13"] = NumberToText(measured_cm * 10);
  ASSERT_TRUE(MatchHvlAluminum(state_, window_)) << window_.failures[0];
  EXPECT_EQ(window_.texts["Text2"], "-0.120");
  EXPECT_EQ(window_.calls, (std::vector<std::string>{"events", "events", "plot"}));
  EXPECT_NEAR(TextToNumber(window_.texts["Text9"]), measured_cm * 10, 0.0015);
  EXPECT_EQ(CrlfLines(ReadFile(kExchangeFile))[3], " Inherent filtration = -0.120 mmAl");
}

TEST_F(CalculationTest, MatchingUpInCopper) {
  const double h1 = TrialHvl(0.35, Absorber::Copper);
  const double h2 = TrialHvl(0.36, Absorber::Copper);
  window_.texts["Text13"] = NumberToText(h1 + 0.5 * (h2 - h1));  // mm Cu
  ASSERT_TRUE(MatchHvlCopper(state_, window_));
  EXPECT_EQ(window_.texts["Text2"], "3.550");
}

TEST_F(CalculationTest, MatchingAtTheTypedFiltrationKeepsTheBox) {
  char exact[64];
  std::snprintf(exact, sizeof exact, "%.17g", TrialHvl(0.25, Absorber::Copper));
  window_.texts["Text13"] = exact;
  window_.texts["Text2"] = "2.50";
  ASSERT_TRUE(MatchHvlCopper(state_, window_));
  EXPECT_EQ(window_.texts["Text2"], "2.50");
}

TEST_F(CalculationTest, UnreachableHvlEndsTheSearchWithAMessage) {
  WriteFile(kExchangeFile, "previous");
  state_.PlotMaximum = 7.0;
  const struct {
    const char* measured;
    bool aluminum;
  } cases[] = {{"40", true}, {"0", true}, {"-1", false}, {"12", false}};
  for (const auto& c : cases) {
    FakeWindow window;
    window.texts["Text13"] = c.measured;
    EXPECT_FALSE(c.aluminum ? MatchHvlAluminum(state_, window) : MatchHvlCopper(state_, window));
    ASSERT_EQ(window.failures.size(), 1u);
    EXPECT_NE(window.failures[0].find(std::string("The measured HVL ") + c.measured),
              std::string::npos)
        << window.failures[0];
    EXPECT_EQ(window.texts["Text2"], "2.5");
    EXPECT_TRUE(window.calls.empty());
    EXPECT_EQ(ReadFile(kExchangeFile), "previous");
    EXPECT_EQ(state_.PlotMaximum, 7.0);
  }
}

}  // namespace
}  // namespace engine::testing
