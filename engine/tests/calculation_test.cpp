// The Calculate procedure and the HVL matching, driven through a window stand-in.
#include "engine/calculation.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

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
