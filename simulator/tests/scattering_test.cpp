#include "scattering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "test_support.h"

namespace phantomrun {
namespace {

using testing::ScriptedUniforms;

// A scatter table with x = 0, 0.25, 0.5, ... and F = 1; S is constant so that the
// scattering-function test compares 1 with the drawn number.
std::unique_ptr<ScatterData> flatScatterData() {
  ScatterTable t;
  for (int i = 1; i <= ScatterRows; ++i) {
    t.x[i] = 0.25f * static_cast<float>(i - 1);
    t.formFactor[i] = 1.0f;
    t.scatterFunction[i] = 5.0f;
  }
  buildCumulativeTable(t);
  auto data = std::make_unique<ScatterData>();
  fillScatterData(*data, t);
  return data;
}

PhotonState photonAlongZ(float energy) {
  PhotonState p;
  p.energy = energy;
  p.x = 10.0f;
  p.y = 20.0f;
  p.z = 1.0f;
  return p;
}

double dot(const PhotonState& a, const PhotonState& b) {
  return static_cast<double>(a.sinTheta) * a.cosPhi * b.sinTheta * b.cosPhi +
         static_cast<double>(a.sinTheta) * a.sinPhi * b.sinTheta * b.sinPhi +
         static_cast<double>(a.cosTheta) * b.cosTheta;
}

TEST(ScatteringTest, IncoherentAtRightAngleSkipsTheScatteringFunctionTest) {
  const auto data = flatScatterData();
  auto tallies = std::make_unique<Tallies>();
  PhotonState p = photonAlongZ(511.0f);
  // A = 1, B = 3/11: R1 = 0.2 takes the second branch, eps = 2 R2 + 1 = 2, accepted by R3 = 0.5;
  // cosK = 0 gives theta = pi/2, whose momentum transfer (29 per Angstrom) needs no S test.
  ScriptedUniforms u{{0.2f, 0.5f, 0.5f, 0.25f}};
  incoherentScattering(*data, *tallies, u, p);
  EXPECT_EQ(u.drawn, 4u);
  EXPECT_NEAR(p.energy, 255.5f, 1e-3);  // E / (1 + E/511) at 90 degrees
  EXPECT_NEAR(tallies->slice.at(PrimaryKind, 51, 6), 255.5f, 1e-3);
  // Straight down z with azimuth pi/2: sinPhi = sin phi, cosPhi = -cos phi.
  EXPECT_NEAR(p.cosTheta, 0.0f, 1e-6);
  EXPECT_EQ(p.sinTheta, 1.0f);
  EXPECT_EQ(p.sinPhi, 1.0f);
  EXPECT_NEAR(p.cosPhi, 0.0f, 1e-6);
}

TEST(ScatteringTest, KahnTestsAreStrictAndRejectedGroupsAreDrawnWhole) {
  const auto data = flatScatterData();
  auto tallies = std::make_unique<Tallies>();
  PhotonState p = photonAlongZ(511.0f);
  const float b = static_cast<float>(3.0 / 11.0);
  // R1 = B takes the second branch: eps = 2, test value 1.0 equal to R3 = 1 rejects. The next
  // group is accepted as in the right-angle case.
  ScriptedUniforms u{{b, 0.5f, 1.0f, 0.2f, 0.5f, 0.5f, 0.25f}};
  incoherentScattering(*data, *tallies, u, p);
  EXPECT_EQ(u.drawn, 7u);
  EXPECT_NEAR(p.energy, 255.5f, 1e-3);
}

TEST(ScatteringTest, BackwardIncoherentScatteringAt100KeV) {
  const auto data = flatScatterData();
  auto tallies = std::make_unique<Tallies>();
  PhotonState p = photonAlongZ(100.0f);
  p.weight = 0.5f;
  // Second branch with R2 just below 1: eps close to 1 + 2/A, theta close to pi; momentum
  // transfer 8.06 < 10, so one S test follows: S / Smax = 1 equal to R = 1 accepts.
  ScriptedUniforms u{{0.1f, 0.99999f, 0.5f, 1.0f, 0.0f}};
  incoherentScattering(*data, *tallies, u, p);
  EXPECT_EQ(u.drawn, 5u);
  EXPECT_NEAR(p.energy, 100.0 / (1.0 + 200.0 / 511.0), 2e-3);  // 71.9 keV
  EXPECT_NEAR(tallies->slice.at(PrimaryKind, 51, 6), 0.5 * (100.0 - 100.0 / (1.0 + 200.0 / 511.0)),
              2e-3);
  EXPECT_LT(p.cosTheta, -0.9999f);  // turned back toward the focus
}

TEST(ScatteringTest, ScatteringFunctionTestRejectionRestartsWithThreeNewNumbers) {
  const auto data = flatScatterData();
  auto tallies = std::make_unique<Tallies>();
  PhotonState p = photonAlongZ(100.0f);
  ScriptedUniforms u{{0.1f, 0.99999f, 0.5f, 1.0000001f,  // S / Smax = 1 < R rejects
                      0.1f, 0.99999f, 0.5f, 0.3f, 0.0f}};
  incoherentScattering(*data, *tallies, u, p);
  EXPECT_EQ(u.drawn, 9u);
}

TEST(ScatteringTest, CoherentKeepsTheEnergyAndTurnsByTheSampledAngle) {
  const auto data = flatScatterData();
  auto tallies = std::make_unique<Tallies>();
  PhotonState p = photonAlongZ(50.0f);
  p.cosTheta = 0.6f;
  p.sinTheta = 0.8f;
  const PhotonState before = p;
  // R = 0.999 samples x near 11, q = x 12.4 / 50 > 1: redrawn. R = 0 samples x = x[2] = 0.25
  // (the first interval carries no probability), q = 0.062; the angular test rejects
  // 2 x 0.9999 > 1 + c^2, so the momentum transfer is drawn again (0.25 again) and R = 0.5
  // accepts. The azimuth takes the sixth number.
  ScriptedUniforms u{{0.999f, 0.0f, 0.9999f, 0.0f, 0.5f, 0.3f}};
  coherentScattering(*data, u, p);
  EXPECT_EQ(u.drawn, 6u);
  EXPECT_EQ(p.energy, 50.0f);
  float total = 0.0f;
  for (float cell : tallies->slice.cells)
    total += cell;
  EXPECT_EQ(total, 0.0f);
  const double q = 0.25 * 12.4 / 50.0;
  EXPECT_NEAR(dot(before, p), 1.0 - 2.0 * q * q, 1e-5);
}

TEST(ScatteringTest, NewDirectionMakesTheScatteringAngleWithTheOldDirection) {
  const auto data = flatScatterData();
  struct Case {
    float cosTheta0, sinTheta0, cosPhi0, sinPhi0, cosT, sinT, r;
  };
  const Case cases[] = {
      {0.6f, 0.8f, 1.0f, 0.0f, 0.5f, 0.8660254f, 0.1f},
      {-0.28f, 0.96f, 0.6f, -0.8f, -0.9f, 0.43588989f, 0.7f},
      {0.8f, 0.6f, 0.0f, 1.0f, 1.0f, 0.0f, 0.3f},  // no deflection
  };
  for (const Case& c : cases) {
    PhotonState p;
    p.cosTheta = c.cosTheta0;
    p.sinTheta = c.sinTheta0;
    p.cosPhi = c.cosPhi0;
    p.sinPhi = c.sinPhi0;
    const PhotonState before = p;
    ScriptedUniforms u{{c.r}};
    newDirection(*data, u, p, c.cosT, c.sinT);
    EXPECT_NEAR(dot(before, p), c.cosT, 2e-6);
    EXPECT_NEAR(p.cosPhi * p.cosPhi + p.sinPhi * p.sinPhi, 1.0, 2e-6);
  }
  // Along +z: cosTheta = cosT, sinPhi = sin phi, cosPhi = -cos phi.
  PhotonState p = photonAlongZ(50.0f);
  ScriptedUniforms u{{0.1f}};
  newDirection(*data, u, p, 0.5f, 0.8660254f);
  const double phi = static_cast<double>(0.1f) * Pi * 2.0;
  EXPECT_EQ(p.cosTheta, 0.5f);
  EXPECT_FLOAT_EQ(p.sinPhi, static_cast<float>(std::sin(phi)));
  EXPECT_FLOAT_EQ(p.cosPhi, -static_cast<float>(std::cos(phi)));
}

TEST(ScatteringTest, AzimuthTableEqualsTheFormulaForEveryGeneratorValue) {
  const auto data = flatScatterData();
  for (int32_t k = 0; k < GeneratorModulus; ++k) {
    float c, s;
    azimuth(uniformOfEntry(k), c, s);
    ASSERT_EQ(c, data->azimuth[k][0]);
    ASSERT_EQ(s, data->azimuth[k][1]);
  }
}

}  // namespace
}  // namespace phantomrun

namespace phantomrun {
namespace {

// The angle, and the sines and cosine, that incoherent scattering takes from cosK must lie
// well within the margin of the library's values, and every float derived through the checked
// rounding must be the float that the library values give: over the whole range of cosK, close
// to -1, 0 and 1 in particular, and for energies across the spectrum.
TEST(ScatteringTest, AngleFunctionsGiveTheLibraryFloats) {
  std::vector<float> cosines;
  for (int32_t k = 1; k < 400000; ++k)
    cosines.push_back(static_cast<float>(-1.0 + k * (2.0 / 400000.0)));
  // The ends and the middle of the range, the ends of the table's cells next to -1 and 1, and
  // the smallest cosines the table takes.
  for (const float edge : {-1.0f, -0.99609375f, -0x1p-20f, 0.0f, 0x1p-20f, 0.99609375f, 1.0f}) {
    float below = edge, above = edge;
    for (int32_t k = 0; k < 3000; ++k) {
      below = std::nextafter(below, -2.0f);
      above = std::nextafter(above, 2.0f);
      cosines.push_back(below);
      cosines.push_back(above);
    }
  }
  double worst = 0.0, worstAtan = 0.0;
  int32_t approximated = 0;
  for (const float cosK : cosines) {
    if (!(cosK > -1.0f && cosK < 1.0f) || cosK == 0.0f)
      continue;
    const double sinK = std::sqrt(1.0 - static_cast<double>(cosK) * cosK);
    const double atanValue = std::atan(sinK / cosK);
    float theta = static_cast<float>(atanValue);
    double approximation = atanValue;
    const auto toFloat = [](double v) { return static_cast<float>(v); };
    if (approximateAtan(cosK, sinK, approximation)) {
      worstAtan = std::max(worstAtan, std::abs(approximation - atanValue));
      ASSERT_EQ(checkedFloat(approximation, toFloat, [&] { return atanValue; }), theta) << cosK;
      ++approximated;
    }
    if (theta < 0.0f)
      theta = static_cast<float>(static_cast<double>(Pi) + theta);
    // The transport passes the approximation on, as it does whenever the check above succeeds.
    const AngleFunctions a = angleFunctions(cosK, sinK, approximation, theta);
    const double sinHalf = std::sin(theta * 0.5);
    const double sinTheta = std::sin(static_cast<double>(theta));
    const double cosTheta = std::cos(static_cast<double>(theta));
    worst = std::max({worst, std::abs(a.sinHalf - sinHalf), std::abs(a.sinTheta - sinTheta),
                      std::abs(a.cosTheta - cosTheta)});
    ASSERT_EQ(checkedFloat(a.sinTheta, toFloat, [&] { return sinTheta; }),
              static_cast<float>(sinTheta))
        << cosK;
    ASSERT_EQ(checkedFloat(a.cosTheta, toFloat, [&] { return cosTheta; }),
              static_cast<float>(cosTheta))
        << cosK;
    for (const double e : {5.5, 33.0, 79.5, 150.0}) {
      const auto transfer = [e](double s) { return momentumTransfer(s, e); };
      const auto energy = [e](double c) { return comptonEnergy(e, c); };
      ASSERT_EQ(checkedFloat(a.sinHalf, transfer, [&] { return sinHalf; }), transfer(sinHalf))
          << cosK << " at " << e << " keV";
      ASSERT_EQ(checkedFloat(a.cosTheta, energy, [&] { return cosTheta; }), energy(cosTheta))
          << cosK << " at " << e << " keV";
    }
  }
  // Only the cells next to -1 and 1 are left to the library.
  EXPECT_GT(approximated, 396000);
  // The margin stands far above the largest differences seen.
  EXPECT_LT(worstAtan, AngleMargin / 16);
  EXPECT_LT(worst, AngleMargin / 16);
  std::printf("largest differences: atan %.3g, sines and cosine %.3g\n", worstAtan, worst);
}

// Kahn's test in the branch R1 > B, decided from products where the margin allows, must give the
// formula's outcome and eps for every generator value of R2, at energies across the simulated
// range, with R3 at the generator values on either side of the formula's left-hand side (where
// a wrong decision would show) and at a few others.
TEST(ScatteringTest, KahnTestAboveBGivesTheFormulasOutcome) {
  std::vector<float> energies;
  for (int32_t k = 10; k <= 300; ++k)
    energies.push_back(0.5f * static_cast<float>(k));
  for (const float e : {5.0f, 5.000001f, 17.31f, 33.333f, 79.99f, 149.99f, 150.0f})
    energies.push_back(e);
  for (const float e : energies) {
    const auto a = static_cast<float>(ElectronRestEnergy / e);
    const KahnConstants k = kahnConstants(a);
    for (int32_t entry2 = 0; entry2 < GeneratorModulus; ++entry2) {
      const float r2 = uniformOfEntry(entry2);
      const auto eps = static_cast<float>((a + 2.0) / (2.0 * (1.0 - r2) + a));
      const auto c = static_cast<float>(a - static_cast<double>(eps) * a + 1.0);
      const double lhs = 0.5 * (static_cast<double>(c) * c + 1.0 / eps);
      const auto nearest = static_cast<int32_t>(lhs * GeneratorDivisor);
      for (const int32_t entry3 :
           {nearest - 1, nearest, nearest + 1, nearest + 2, 0, 8192, 16383}) {
        if (entry3 < 0 || entry3 >= GeneratorModulus)
          continue;
        const float r3 = uniformOfEntry(entry3);
        float epsOut = 0.0f;
        ASSERT_EQ(kahnAcceptsAboveB(k, r2, r3, epsOut), lhs > r3)
            << e << " keV, R2 entry " << entry2 << ", R3 entry " << entry3;
        ASSERT_EQ(epsOut, eps);
      }
    }
  }
}

}  // namespace
}  // namespace phantomrun
