// The shortcuts of incoherent scattering give exactly the floats of the plain formulas: checked
// over dense sweeps of cosK and of Kahn's random numbers.
#include "float_shortcuts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "scattering.h"

namespace phantomrun {
namespace {

// The angle, and the sines and cosine, that incoherent scattering takes from cosK must lie
// well within the margin of the library's values, and every float derived through the checked
// rounding must be the float that the library values give: over the whole range of cosK, close
// to -1, 0 and 1 in particular, and for energies across the spectrum.
TEST(FloatShortcutsTest, AngleFunctionsGiveTheLibraryFloats) {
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
TEST(FloatShortcutsTest, KahnTestAboveBGivesTheFormulasOutcome) {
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
