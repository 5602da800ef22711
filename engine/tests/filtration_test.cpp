// Filtration, display quantities, half-value layers and the optional filter set.
#include "engine/filtration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "testing/engine/synthetic_attenuation.h"
#include "engine/tube_spectrum.h"

namespace engine {
namespace {

class FiltrationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    unfiltered_ = ComputeTubeSpectrum(table_.Tungsten, 80, 12, Rectification::ConstantPotential);
  }
  Coefficients table_ = testing::SyntheticTable();
  FilterSet filters_;
  GridArray unfiltered_{};
};

TEST_F(FiltrationTest, EmptyOptionalSlotsAttenuateNothing) {
  const GridArray filtered = ApplyFiltration(table_, filters_, unfiltered_, 80, 0.25, 0.0, 0.0);
  for (int i = 2; i <= 160; ++i) {
    const double expected = (unfiltered_[i] * std::exp(-table_.Aluminum[i] * 0.25)) / (0.5 * i);
    ASSERT_EQ(filtered[i], expected) << i;
  }
  EXPECT_EQ(filtered[1], 0.0);
  EXPECT_EQ(filtered[161], 0.0);

  // A filled slot attenuates; its factor enters every bin. The filter fills slot 2.
  OptionalFilter filter{"Tin", 0.05, {}};
  filter.Attenuation.fill(3.0);
  filters_.Add({});
  filters_.Add(filter);
  const GridArray with_filter = ApplyFiltration(table_, filters_, unfiltered_, 80, 0.25, 0.0, 0.0);
  EXPECT_NEAR(with_filter[100] / filtered[100], std::exp(-0.15), 1e-15);
}

TEST_F(FiltrationTest, DisplayQuantitiesWeightByEnergyAndAirAbsorption) {
  const GridArray photons = ApplyFiltration(table_, filters_, unfiltered_, 80, 0.25, 0.0, 0.0);

  EXPECT_EQ(ToDisplayQuantity(table_, photons, DisplayQuantity::PhotonNumber, 80), photons);

  const GridArray energy = ToDisplayQuantity(table_, photons, DisplayQuantity::Energy, 80);
  EXPECT_EQ(energy[100], 50.0 * photons[100]);
  EXPECT_EQ(energy[1], 0.0);

  const GridArray exposure = ToDisplayQuantity(table_, photons, DisplayQuantity::Exposure, 80);
  EXPECT_EQ(exposure[100], 50.0 * (table_.AirEnergy[100] * photons[100]));
}

// A beam of one energy (above 10 keV, so that it is normalised) halves after ln 2 / mu, and its
// second HVL equals the first.
TEST_F(FiltrationTest, MonoEnergeticBeamHasTheExponentialHvl) {
  GridArray photons{};
  photons[120] = 3.0;  // 60 keV
  const auto hvl_al = HalfValueLayer(table_, photons, 150, Absorber::Aluminum);
  ASSERT_TRUE(hvl_al);
  EXPECT_NEAR(*hvl_al, std::log(2.0) / table_.Aluminum[120], 1e-12);
  const auto hvl_cu = HalfValueLayer(table_, photons, 150, Absorber::Copper);
  ASSERT_TRUE(hvl_cu);
  EXPECT_NEAR(*hvl_cu, 10 * std::log(2.0) / table_.Copper[120], 1e-11);  // mm

  const BeamQuality q = ComputeBeamQuality(table_, photons, 150, Absorber::Aluminum);
  ASSERT_TRUE(q.FirstHvl && q.SecondHvl && q.Homogeneity && q.MeanEnergy);
  EXPECT_EQ(*q.FirstHvl, *hvl_al);
  EXPECT_NEAR(*q.SecondHvl, *q.FirstHvl, 1e-12);
  EXPECT_NEAR(*q.Homogeneity, 1.0, 1e-10);
  EXPECT_DOUBLE_EQ(*q.MeanEnergy, 60.0);
}

// Hand-computed figures of small beams: a mono-energetic beam in copper (second HVL equals the
// first, homogeneity 1), the fluence-weighted mean of two lines, and the effective energy on an
// aluminium table that falls as 100 / E (exact under log-log interpolation: E = 100 HVL / ln 2).
TEST_F(FiltrationTest, CopperQualityMeanAndEffectiveEnergyOfSmallBeams) {
  GridArray mono{};
  mono[120] = 3.0;  // 60 keV
  const BeamQuality cu = ComputeBeamQuality(table_, mono, 150, Absorber::Copper);
  ASSERT_TRUE(cu.FirstHvl && cu.SecondHvl && cu.Homogeneity);
  EXPECT_NEAR(*cu.FirstHvl, 10 * std::log(2.0) / table_.Copper[120], 1e-11);  // mm
  EXPECT_NEAR(*cu.SecondHvl, *cu.FirstHvl, 1e-11);
  EXPECT_NEAR(*cu.Homogeneity, 1.0, 1e-9);

  GridArray lines{};
  lines[20] = 1.0;  // 1 photon at 10 keV
  lines[60] = 3.0;  // 3 photons at 30 keV: (10 + 90) / 4 = 25 keV
  lines[61] = 5.0;  // above floor(2 kVp) = 60 at 30 kV: not counted
  EXPECT_DOUBLE_EQ(*FluenceMeanEnergy(lines, 30), 25.0);
  EXPECT_FALSE(FluenceMeanEnergy(GridArray{}, 30));

  Coefficients falling{};
  for (int i = 1; i <= kBinCount; ++i)
    falling.Aluminum[i] = 100.0 / (0.5 * i);
  const struct {
    double hvlCm;
    std::optional<double> energyKeV;
  } cases[] = {
      {0.3 * std::log(2.0), 30.0},      // on a grid energy
      {0.2525 * std::log(2.0), 25.25},  // between 25 and 25.5 keV
      {0.0, std::nullopt},
      {-1.0, std::nullopt},
      {2.0 * std::log(2.0), std::nullopt},    // 200 keV: beyond the grid
      {0.001 * std::log(2.0), std::nullopt},  // 0.1 keV: below it
  };
  for (const auto& c : cases) {
    const std::optional<double> e = EffectiveEnergy(falling, c.hvlCm);
    ASSERT_EQ(e.has_value(), c.energyKeV.has_value()) << c.hvlCm;
    if (e) {
      EXPECT_NEAR(*e, *c.energyKeV, 1e-9) << c.hvlCm;
    }
  }
}

TEST_F(FiltrationTest, RealBeamHardensWithDepth) {
  const GridArray photons = ApplyFiltration(table_, filters_, unfiltered_, 80, 0.25, 0.0, 0.0);
  const BeamQuality q = ComputeBeamQuality(table_, photons, 80, Absorber::Aluminum);
  ASSERT_TRUE(q.FirstHvl && q.SecondHvl && q.Homogeneity && q.MeanEnergy);
  EXPECT_GT(*q.SecondHvl, *q.FirstHvl);
  EXPECT_LT(*q.Homogeneity, 1.0);
  EXPECT_GT(*q.MeanEnergy, 20.0);
  EXPECT_LT(*q.MeanEnergy, 80.0);
}

TEST_F(FiltrationTest, HvlSearchEdgeCases) {
  TransmissionCurve curve{};
  // Exactly 50 % at the first k >= 2 reached: d = 1, HVL = 0.01 k.
  curve[1] = 80, curve[2] = 60, curve[3] = 50;
  EXPECT_DOUBLE_EQ(*ThicknessAtTransmission(curve, Absorber::Aluminum, 50), 0.03);
  // The first step already at or below 50 %: the search still stops at k = 2 and extrapolates
  // below one step.
  curve[1] = 40, curve[2] = 20;
  const auto below = ThicknessAtTransmission(curve, Absorber::Aluminum, 50);
  ASSERT_TRUE(below);
  EXPECT_LE(*below, 0.01);
  // A zero entry where the logarithm is taken: no HVL instead of NaN.
  curve[1] = 60, curve[2] = 0;
  EXPECT_FALSE(ThicknessAtTransmission(curve, Absorber::Aluminum, 50));
  // No crossing within the steps.
  for (int k = 1; k <= kTransmissionSteps; ++k)
    curve[k] = 99;
  EXPECT_FALSE(ThicknessAtTransmission(curve, Absorber::Copper, 50));

  // Zero weighted sums: no photons at all, or photons only where the weighting ignores them.
  GridArray photons{};
  EXPECT_FALSE(HalfValueLayer(table_, photons, 80, Absorber::Aluminum));
  photons[15] = 1.0;  // 7.5 keV counts in S0 but not in the normalised S1
  EXPECT_FALSE(HalfValueLayer(table_, photons, 80, Absorber::Aluminum));
  // A beam too hard for 30 mm of aluminium.
  photons = {};
  photons[300] = 1.0;
  table_.Aluminum[300] = 0.01;
  EXPECT_FALSE(HalfValueLayer(table_, photons, 150, Absorber::Aluminum));
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Slots fill in order; a fourth filter is refused without touching the three; Clear leaves
// every slot empty (no name, no thickness, no attenuation), as a fresh set.
TEST(FilterSetTest, FillsInOrderRefusesAFourthAndClearsToEmptySlots) {
  FilterSet filters;
  for (int k = 1; k <= kFilterSlots; ++k) {
    OptionalFilter filter{"Filter " + std::to_string(k), 0.01 * k, {}};
    filter.Attenuation[100] = k;
    EXPECT_TRUE(filters.Add(filter));
    EXPECT_EQ(filters.Count(), k);
  }
  EXPECT_TRUE(filters.Full());
  EXPECT_FALSE(filters.Add({"Fourth", 1.0, {}}));
  EXPECT_EQ(filters.Count(), 3);
  EXPECT_EQ(filters.Slot(2).Name, "Filter 2");
  EXPECT_EQ(filters.Slot(3).Attenuation[100], 3.0);

  filters.Clear();
  EXPECT_EQ(filters.Count(), 0);
  for (int k = 1; k <= kFilterSlots; ++k) {
    EXPECT_EQ(filters.Slot(k).Name, "");
    EXPECT_EQ(filters.Slot(k).Thickness, 0.0);
    EXPECT_EQ(filters.Slot(k).Attenuation, GridArray{});
  }
  EXPECT_TRUE(filters.Add({"Again", 0.1, {}}));
  EXPECT_EQ(filters.Slot(1).Name, "Again");
}

}  // namespace
}  // namespace engine
