// The validation's histogram check: its power to tell a right sampler from a wrong one.
#include "angular_sampling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "simulator/philox_uniforms.h"
#include "simulator/scattering.h"

namespace validation {
namespace {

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
  // The chi-square of 19 degrees of freedom exceeds 43.82 with probability 10^-3 and 63.68 with
  // probability 10^-6.
  EXPECT_LT(chiSquare(counts, binProbabilities(right, edges)).value, 43.82);
  EXPECT_GT(chiSquare(counts, binProbabilities(wrong, edges)).value, 63.68);
}

}  // namespace
}  // namespace validation
