// The validation's chi-square machinery: the p-value function against closed forms, and the
// histogram check's power to tell a right sampler from a wrong one.
#include "angular_sampling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "simulator/philox_uniforms.h"
#include "simulator/scattering.h"

namespace validation {
namespace {

// For 2 degrees of freedom the survival function is exp(-x / 2), for 1 it is erfc(sqrt(x / 2)):
// small and large values reach both the series and the continued fraction; 40 degrees as in
// the report's histograms.
TEST(ChiSquareSurvival, MatchesClosedForms) {
  for (double x : {0.01, 0.5, 1.9, 5.0, 30.0, 200.0}) {
    EXPECT_NEAR(chiSquareSurvival(x, 2) / std::exp(-x / 2), 1.0, 1e-10) << x;
    EXPECT_NEAR(chiSquareSurvival(x, 1) / std::erfc(std::sqrt(x / 2)), 1.0, 1e-9) << x;
  }
  EXPECT_EQ(chiSquareSurvival(0.0, 39), 1.0);
  // For an even number 2m of degrees: exp(-x / 2) times the sum of (x / 2)^j / j! for j < m.
  for (double x : {20.0, 39.0, 80.0}) {
    double term = 1.0, sum = 0.0;
    for (int j = 0; j < 20; ++j) {
      sum += term;
      term *= x / 2 / (j + 1);
    }
    EXPECT_NEAR(chiSquareSurvival(x, 40) / (std::exp(-x / 2) * sum), 1.0, 1e-9) << x;
  }
}

// Incoherent samples at 60 keV pass against their own expected distribution and fail against
// that of 100 keV: the check sees a sampler at the wrong energy.
TEST(AngularHistogram, TellsTheRightEnergyFromAWrongOne) {
  phantomrun::ScatterTable table;
  for (int32_t i = 1; i <= phantomrun::ScatterRows; ++i)
    table.x[i] = 0.5f * static_cast<float>(i - 1);  // up to 22 per Angstrom
  table = withUnitFunction(table, Interaction::Incoherent);
  auto data = std::make_unique<phantomrun::ScatterData>();
  phantomrun::fillScatterData(*data, table);
  auto tallies = std::make_unique<phantomrun::Tallies>();

  const auto right =
      cumulativeOf([&](double c) { return tableDensity(table, Interaction::Incoherent, 60.0, c); });
  const auto wrong = cumulativeOf(
      [&](double c) { return tableDensity(table, Interaction::Incoherent, 100.0, c); });
  const std::vector<double> edges = equalProbabilityEdges(right, 20);
  for (double p : binProbabilities(right, edges))
    EXPECT_NEAR(p, 0.05, 1e-9);

  phantomrun::PhiloxUniforms uniforms(1);
  uniforms.startHistory(0);
  std::vector<int64_t> counts(20, 0);
  for (int n = 0; n < 50000; ++n) {
    phantomrun::PhotonState p;
    p.energy = 60.0f;
    phantomrun::incoherentScattering(*data, *tallies, uniforms, p);
    ++counts[binOf(edges, p.cosTheta)];
  }
  EXPECT_GT(chiSquare(counts, binProbabilities(right, edges)).pValue, 1e-3);
  EXPECT_LT(chiSquare(counts, binProbabilities(wrong, edges)).pValue, 1e-6);
}

}  // namespace
}  // namespace validation
