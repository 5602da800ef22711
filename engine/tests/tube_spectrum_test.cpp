// Tucker's spectrum model over the rectification waveforms.
#include "engine/tube_spectrum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "testing/engine/synthetic_attenuation.h"

namespace engine {
namespace {

using PowerFunction = double (*)(double, double);

// The C library's power, through a pointer the compiler cannot fold, and what the compiler makes
// of it when it sees the call: pow(x, 2) becomes x * x, the other powers stay library calls.
PowerFunction volatile const kLibraryPower = static_cast<PowerFunction>(&std::pow);
double LibraryPower(double base, double exponent) {
  return kLibraryPower(base, exponent);
}
double SquareAsProduct(double base, double exponent) {
  return exponent == 2 ? base * base : LibraryPower(base, exponent);
}

// The model evaluated term by term exactly as the equations read, with nothing tabulated: the
// engine's tabulated grid factors must give the same bits. `pow` takes the powers.
GridArray ReferenceSpectrum(const GridArray& mu, double kvp, double angle, int code,
                            PowerFunction pow = LibraryPower) {
  const double pi = 3.14159;
  GridArray spectrum{};
  GridArray phase_spectrum{};
  const double cot = 1.0 / std::tan(angle * pi / 180.0);
  const int from = code == 1 ? 90 : code == 2 ? 75 : 2;
  const int step = code == 3 ? 2 : 1;
  const int n = code == 1 ? 1 : code == 2 ? 16 : 45;
  for (int phi = from; phi <= 90; phi += step) {
    const double v = kvp * std::sin(phi * pi / 180.0);
    double w = 1.0;
    if (code == 3)
      w = pow(std::min(std::sin(phi * pi / 180.0) / 0.75, 1.0), 1.5);
    const double c = 141766.0 + 12157.0 * v - 111.046 * pow(v, 2) + 0.552536 * pow(v, 3) -
                     0.000970158 * pow(v, 4);
    double r = 0.0;
    if (v > 70)
      r = (std::sqrt(8.79856 * v - 595.149) - 4.55528) / 4.39928;
    for (int i = 2; i <= 2 * v; ++i) {
      const double e = 0.5 * i;
      double sum = 0.0;
      for (double t = e; t <= v; t = t + 0.5) {
        const double x = e / t;
        const double b = (0.03658 + 2.9e-05 * v) * (1.0 - 5.049 * x + 10.847 * pow(x, 2) -
                                                    10.516 * pow(x, 3) + 3.842 * pow(x, 4));
        const double s = 1036.1 * std::exp(-0.04695 * t) + 202.41;
        const double d = ((v * v - t * t) / (19.3 * c)) * cot;
        sum += ((1 + 511 / t) * b / s) * std::exp(-mu[i] * d);
      }
      phase_spectrum[i] = sum;
    }
    const int top = static_cast<int>(std::floor(2 * v));
    if (v > 70) {
      double total = 0.0;
      for (int i = 2; i <= top; ++i)
        total += phase_spectrum[i];
      const double l = (total * r) * 0.01;
      phase_spectrum[119] += 0.5048 * l;
      phase_spectrum[116] += 0.2908 * l;
      phase_spectrum[134] += 0.162 * l;
      phase_spectrum[138] += 0.0424 * l;
    }
    for (int i = 2; i <= top; ++i)
      spectrum[i] = spectrum[i] + w * phase_spectrum[i];
  }
  for (int i = 2; i <= static_cast<int>(std::floor(2 * kvp)); ++i)
    spectrum[i] = spectrum[i] / n;
  return spectrum;
}

Coefficients StateWithTable() {
  return testing::SyntheticTable();
}

GridArray Spectrum(const Coefficients& table, double kvp, double angle, int code) {
  return ComputeTubeSpectrum(table.Tungsten, kvp, angle, static_cast<Rectification>(code));
}

TEST(TubeSpectrum, CotangentUsesPiAsFiveDecimals) {
  EXPECT_NEAR(TargetCotangent(12.0), 4.7046342, 5e-8);
  // The full-precision pi would give 4.7046301.
  EXPECT_GT(std::fabs(TargetCotangent(12.0) - 1.0 / std::tan(12.0 * M_PI / 180.0)), 3e-6);
  EXPECT_FALSE(std::isfinite(TargetCotangent(0.0)));
}

// Each rectification, also the single-phase case at 20 kV whose first samples (2V < 2) fill no
// bin but still count among the 45, is bit-identical to the term-by-term evaluation.
TEST(TubeSpectrum, BitIdenticalToTheTermByTermModel) {
  const Coefficients state = StateWithTable();
  const struct {
    double kvp, angle;
    int code;
  } cases[] = {{100, 12, 1},   {72, 12, 2},    {20, 12, 3},
               {150, 16.5, 3}, {57.3, 100, 1}, {132, 12, 1}};
  for (const auto& c : cases) {
    const GridArray expected = ReferenceSpectrum(state.Tungsten, c.kvp, c.angle, c.code);
    const GridArray actual = Spectrum(state, c.kvp, c.angle, c.code);
    for (int i = 0; i <= kBinCount; ++i) {
      ASSERT_EQ(actual[i], expected[i]) << "bin " << i << " at " << c.kvp << " kV code " << c.code;
    }
  }
}

// At 132 kV the library's V^2 differs in the last bit from V * V; the model follows the library,
// which B_FLUEN.dat shows (with the shipped Mus-KV.dat its trailer reads 0.93660758942784, not
// 0.936607589427839).
TEST(TubeSpectrum, PowersAreTheLibrarysNotProducts) {
  const Coefficients state = StateWithTable();
  const double v = 132 * std::sin(90 * kPi / 180);
  ASSERT_NE(LibraryPower(v, 2), v * v);
  const GridArray products = ReferenceSpectrum(state.Tungsten, 132, 12, 1, SquareAsProduct);
  const GridArray actual = Spectrum(state, 132, 12, 1);
  int differing = 0;
  for (int i = 0; i <= kBinCount; ++i)
    differing += actual[i] != products[i];
  EXPECT_GT(differing, 0);
}

TEST(TubeSpectrum, BinsOutsideTwoToTwiceTheVoltageStayZero) {
  const Coefficients state = StateWithTable();
  // sin(90 deg) with pi = 3.14159 is just below 1: at 100 kV the highest bin is 199.
  const GridArray at100 = Spectrum(state, 100, 12, 1);
  EXPECT_GT(at100[199], 0.0);
  EXPECT_EQ(at100[200], 0.0);
  EXPECT_EQ(at100[1], 0.0);
  EXPECT_EQ(at100[0], 0.0);
  const GridArray single20 = Spectrum(state, 20, 12, 3);
  EXPECT_GT(single20[2], 0.0);
  EXPECT_GT(single20[39], 0.0);
  EXPECT_EQ(single20[40], 0.0);
  EXPECT_EQ(single20[1], 0.0);
}

// The K lines need an instantaneous voltage above 70 kV: none at 70 kV constant potential (V is
// just below 70), clearly there at 72 kV, and in three-phase 72 kV only from the samples at
// 77 deg on.
TEST(TubeSpectrum, KLinesAppearAboveSeventyKilovolts) {
  const Coefficients state = StateWithTable();
  auto line_excess = [](const GridArray& s) { return s[119] / (0.5 * (s[118] + s[120])) - 1; };
  EXPECT_LT(std::fabs(line_excess(Spectrum(state, 70, 12, 1))), 0.02);
  EXPECT_GT(line_excess(Spectrum(state, 72, 12, 1)), 0.1);

  const double three_phase = line_excess(Spectrum(state, 72, 12, 2));
  EXPECT_GT(three_phase, 0.02);
  EXPECT_LT(three_phase, line_excess(Spectrum(state, 72, 12, 1)));
}

}  // namespace
}  // namespace engine
