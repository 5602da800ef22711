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
