// The angular distributions the scattering samplers draw, checked against the physics rather than
// against a copy of the algorithm: with S = 1 incoherent scattering must follow the Klein-Nishina
// cross section, with F = 1 coherent scattering the Thomson one. The uniforms come from a seeded
// Mersenne twister in place of the run's generator, so every run of the test draws the same
// numbers and gives the same chi-square.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "scattering.h"

namespace phantomrun {
namespace {

// Uniforms in [0, 1) with the 24 bits a float holds.
struct TwisterUniforms {
  std::mt19937 engine{20240611};
  float next() { return static_cast<float>(engine() >> 8) * 0x1p-24f; }
};

// A scatter table of 45 rows of x up to xMax (per Angstrom) with F = 1 and S = 1.
std::unique_ptr<ScatterData> unitScatterData(double xMax) {
  ScatterTable t;
  for (int i = 1; i <= ScatterRows; ++i) {
    t.x[i] = static_cast<float>(xMax * (i - 1) / (ScatterRows - 1));
    t.formFactor[i] = 1.0f;
    t.scatterFunction[i] = 1.0f;
  }
  buildCumulativeTable(t);
  auto data = std::make_unique<ScatterData>();
  fillScatterData(*data, t);
  return data;
}

// Chi-square of the counts of cos(theta) in equal bins over -1..1 against the density (up to a
// factor) `density`, integrated over each bin by Simpson's rule.
double chiSquare(const std::vector<int>& counts, const std::function<double(double)>& density) {
  const int bins = static_cast<int>(counts.size());
  std::vector<double> expected(counts.size());
  double total = 0.0;
  constexpr int steps = 64;  // Simpson intervals per bin
  for (int b = 0; b < bins; ++b) {
    const double low = -1.0 + 2.0 * b / bins, width = 2.0 / bins, h = width / steps;
    double sum = density(low) + density(low + width);
    for (int k = 1; k < steps; ++k)
      sum += (k % 2 == 1 ? 4.0 : 2.0) * density(low + k * h);
    expected[b] = sum * h / 3.0;
    total += expected[b];
  }
  int n = 0;
  for (int c : counts)
    n += c;
  double chi2 = 0.0;
  for (int b = 0; b < bins; ++b) {
    const double e = expected[b] / total * n;
    chi2 += (counts[b] - e) * (counts[b] - e) / e;
  }
  return chi2;
}

// Scatters photons travelling along +z, whose new cos(theta) is the cosine of the scattering
// angle, and counts it in `bins` equal bins.
template <class Scatter>
std::vector<int> sampledCosines(int samples, int bins, Scatter scatter) {
  std::vector<int> counts(static_cast<std::size_t>(bins));
  for (int k = 0; k < samples; ++k) {
    PhotonState p;
    scatter(p);
    const int b = std::min(bins - 1, static_cast<int>((p.cosTheta + 1.0) / 2.0 * bins));
    ++counts[static_cast<std::size_t>(std::max(0, b))];
  }
  return counts;
}

// The thresholds are the 99.9 % points of chi-square with bins - 1 degrees of freedom: a sampler
// that draws the right distribution exceeds them with probability 0.001 for a random seed (not
// at all for the fixed one), while a wrong formula gives chi-square in the hundreds or more.
constexpr int IncoherentBins = 40;
constexpr double IncoherentThreshold = 72.05;  // 39 degrees of freedom
constexpr int CoherentBins = 20;
constexpr double CoherentThreshold = 43.82;  // 19 degrees of freedom

TEST(AngularDistributionTest, IncoherentFollowsKleinNishinaWithUnitScatteringFunction) {
  const auto data = unitScatterData(15.0);
  auto tallies = std::make_unique<Tallies>();
  for (const float energy : {20.0f, 60.0f, 150.0f}) {
    TwisterUniforms uniforms;
    const std::vector<int> counts = sampledCosines(200000, IncoherentBins, [&](PhotonState& p) {
      p.energy = energy;
      incoherentScattering(*data, *tallies, uniforms, p);
    });
    // dsigma/dOmega ~ P^2 (P + 1/P - sin^2 theta), P = E'/E = 1 / (1 + k (1 - cos theta)).
    const double k = energy / 511.0;
    const double chi2 = chiSquare(counts, [k](double mu) {
      const double ratio = 1.0 / (1.0 + k * (1.0 - mu));
      return ratio * ratio * (ratio + 1.0 / ratio - (1.0 - mu * mu));
    });
    std::printf("incoherent, %g keV: chi-square %.1f\n", energy, chi2);
    EXPECT_LT(chi2, IncoherentThreshold) << energy << " keV";
  }
}

TEST(AngularDistributionTest, CoherentFollowsThomsonWithUnitFormFactor) {
  // x up to just above E / hc, so that the table covers every angle with all its rows. Scaled so,
  // the table gives the same angles at any energy: one energy is enough. Its 44 intervals give x
  // a staircase density; 20000 samples keep its bias (about 7 in chi-square) well below the
  // threshold.
  constexpr float energy = 60.0f;
  const auto data = unitScatterData(energy / Hc * 1.0001);
  TwisterUniforms uniforms;
  const std::vector<int> counts = sampledCosines(20000, CoherentBins, [&](PhotonState& p) {
    p.energy = energy;
    coherentScattering(*data, uniforms, p);
  });
  const double chi2 = chiSquare(counts, [](double mu) { return 1.0 + mu * mu; });
  std::printf("coherent: chi-square %.1f\n", chi2);
  EXPECT_LT(chi2, CoherentThreshold);
}

}  // namespace
}  // namespace phantomrun
