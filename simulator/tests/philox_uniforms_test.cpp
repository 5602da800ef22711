// The seeded runs' generator and what its finer uniforms reach in the transport.
#include "philox_uniforms.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "scattering.h"
#include "test_support.h"

namespace phantomrun {
namespace {

// Uniforms are multiples of 2^-24 in [0, 1); a history's stream depends only on the seed and
// the history's index, not on what was drawn before.
TEST(PhiloxUniformsTest, StreamsDependOnSeedAndHistoryOnly) {
  PhiloxUniforms a(7), b(7), c(8);
  std::vector<float> first;
  a.startHistory(123456789012u);
  for (int i = 0; i < 10; ++i) {
    const float u = a.next();
    ASSERT_GE(u, 0.0f);
    ASSERT_LT(u, 1.0f);
    ASSERT_EQ(u, std::ldexp(std::floor(std::ldexp(u, UniformBits)), -UniformBits));
    first.push_back(u);
  }
  b.startHistory(5);
  for (int i = 0; i < 3; ++i)
    b.next();
  b.startHistory(123456789012u);
  c.startHistory(123456789012u);
  std::set<float> distinct;
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(b.next(), first[static_cast<std::size_t>(i)]);
    distinct.insert(c.next());
  }
  EXPECT_NE(*distinct.begin(), first[0]);
  EXPECT_GT(distinct.size(), 8u);
}

// With 24-bit uniforms R2 comes within 2^-24 of 1, and the float rounding of Kahn's eps then puts
// cosK at or just below -1. Below -1 the angle became NaN and the photon's next incoherent
// scattering looped for ever; at -1 the fold of the angle missed (atan(-0) = -0) and the photon
// went on forward. Either way it now scatters backward with the backscatter energy.
TEST(PhiloxUniformsTest, BackwardComptonSampleAtTheEndOfTheRange) {
  ScatterTable t;
  for (int i = 1; i <= ScatterRows; ++i) {
    t.x[i] = 0.25f * static_cast<float>(i - 1);
    t.formFactor[i] = 1.0f;
    t.scatterFunction[i] = 5.0f;
  }
  buildCumulativeTable(t);
  auto data = std::make_unique<ScatterData>();
  fillScatterData(*data, t);
  constexpr float LargestUniform = 1.0f - 0x1p-24f;
  // 13 keV gives cosK below -1, 8 keV exactly -1.
  for (const float energy : {13.0f, 8.0f}) {
    SCOPED_TRACE(energy);
    auto tallies = std::make_unique<Tallies>();
    PhotonState p;
    p.energy = energy;
    p.x = 10.0f;
    p.y = 20.0f;
    p.z = 1.0f;
    p.cosTheta = 0.6f;
    p.sinTheta = 0.8f;
    // R1 = 0 takes the branch eps = 2 R2 / A + 1; R3 = 0 accepts; the S test draws 0 and
    // accepts; then the azimuth.
    testing::ScriptedUniforms u{{0.0f, LargestUniform, 0.0f, 0.0f, 0.3f}};
    incoherentScattering(*data, *tallies, u, p);
    EXPECT_EQ(u.drawn, 5u);
    EXPECT_NEAR(p.energy, energy / (1.0 + 2.0 * energy / 511.0), 1e-4);
    EXPECT_NEAR(p.cosTheta, -0.6f, 1e-3);
  }
}

}  // namespace
}  // namespace phantomrun
