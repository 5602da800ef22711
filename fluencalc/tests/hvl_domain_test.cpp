// The air-kerma HVL beside the calculator's: equal where the bins of 5.5 ... 10 keV hold no
// photons, apart where they do, and the calculator's value moves with the spectrum's scale.
#include "fluencalc/hvl_domain.h"

#include <gtest/gtest.h>

#include <cmath>

#include "testing/engine/synthetic_attenuation.h"

namespace fluencalc {
namespace {

constexpr double kKvp = 80.0;

// A flat photon spectrum from bin `first` to the peak, times `scale`.
engine::GridArray Flat(int first, double scale) {
  engine::GridArray photons{};
  for (int i = first; i <= 160; ++i)
    photons[i] = scale;
  return photons;
}

TEST(HvlDomain, WithoutPhotonsBelowTenAndAHalfKevBothHvlsAgreeAtAnyScale) {
  const engine::Coefficients table = engine::testing::SyntheticTable();
  for (double scale : {1e-6, 1.0, 1e6}) {
    for (engine::Absorber absorber : {engine::Absorber::Aluminum, engine::Absorber::Copper}) {
      const HvlDomain d = CheckHvlDomain(table, Flat(21, scale), kKvp, absorber);
      ASSERT_TRUE(d.Calculator && d.AirKerma && d.Deviation);
      EXPECT_NEAR(*d.Deviation, 0.0, 1e-12) << scale;
      EXPECT_TRUE(d.Inside);
    }
  }
}

TEST(HvlDomain, PhotonsBelowTenAndAHalfKevMoveOnlyTheCalculatorsHvlWithTheScale) {
  const engine::Coefficients table = engine::testing::SyntheticTable();
  const HvlDomain small = CheckHvlDomain(table, Flat(11, 1e-3), kKvp, engine::Absorber::Aluminum);
  const HvlDomain large = CheckHvlDomain(table, Flat(11, 1e3), kKvp, engine::Absorber::Aluminum);
  ASSERT_TRUE(small.AirKerma && large.AirKerma && small.Calculator && large.Calculator);
  EXPECT_NEAR(*small.AirKerma / *large.AirKerma, 1.0, 1e-12);
  // The soft bins keep the spectrum's own scale: the calculator's HVL changes with it, far
  // beyond the 1 % of the domain either way.
  EXPECT_GT(std::abs(*large.Deviation), 0.05);
  EXPECT_GT(std::abs(*small.Deviation), 0.01);
  EXPECT_GT(std::abs(*large.Calculator / *small.Calculator - 1.0), 0.05);
  EXPECT_FALSE(large.Inside);
  EXPECT_FALSE(small.Inside);

  // The air-kerma curve reaches the second HVL as well, and the homogeneity lies below 1 for
  // a beam that hardens.
  const engine::BeamQuality q =
      AirKermaQuality(table, Flat(11, 1.0), kKvp, engine::Absorber::Aluminum);
  ASSERT_TRUE(q.FirstHvl && q.SecondHvl && q.Homogeneity && q.MeanEnergy);
  EXPECT_LT(*q.Homogeneity, 1.0);
  EXPECT_GT(*q.MeanEnergy, 5.5);
}

TEST(HvlDomain, ABeamWithoutExposureHasNeitherHvlAndIsNotFlagged) {
  const engine::Coefficients table = engine::testing::SyntheticTable();
  const HvlDomain d = CheckHvlDomain(table, engine::GridArray{}, kKvp, engine::Absorber::Aluminum);
  EXPECT_FALSE(d.Calculator);
  EXPECT_FALSE(d.AirKerma);
  EXPECT_TRUE(d.Inside);
}

}  // namespace
}  // namespace fluencalc
