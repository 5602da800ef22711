// Spot checks of the shipped coefficients against published reference tables
// (testing/data/nist_reference.h).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "testing/data/data_layout.h"
#include "testing/data/nist_reference.h"

namespace datafiles {
namespace {

int Bin(double energyKeV) {
  return static_cast<int>(std::lround(energyKeV / kGridStepKeV));
}

void ExpectRelativelyNear(double actual, double expected, double tolerance,
                          const std::string& what) {
  EXPECT_NEAR(actual / expected, 1.0, tolerance)
      << what << ": " << actual << " vs reference " << expected;
}

TEST(AttenuationTable, LinearCoefficientsMatchNist) {
  std::vector<std::string> problems;
  const AttenuationTable table = ReadMusKv(problems);
  ASSERT_TRUE(problems.empty());
  struct Case {
    const char* name;
    const std::vector<double>& column;
    const std::vector<Reference>& reference;
    double density;
  };
  const Case cases[] = {{"tungsten", table.tungsten, kNistTungsten, kNistDensityTungsten},
                        {"aluminium", table.aluminum, kNistAluminium, kNistDensityAluminium},
                        {"copper", table.copper, kNistCopper, kNistDensityCopper}};
  for (const Case& c : cases) {
    for (const Reference& r : c.reference) {
      ExpectRelativelyNear(c.column[Bin(r.energyKeV)], r.value * c.density, kGridTolerance,
                           std::string(c.name) + " at " + std::to_string(r.energyKeV) + " keV");
    }
  }
}

TEST(AttenuationTable, AirEnergyAbsorptionMatchesNistWithin2Percent) {
  std::vector<std::string> problems;
  const AttenuationTable table = ReadMusKv(problems);
  ASSERT_TRUE(problems.empty());
  for (const Reference& r : kNistAirEnergyAbsorption) {
    ExpectRelativelyNear(table.airEnergy[Bin(r.energyKeV)], r.value, kAirTolerance,
                         "air mu_en/rho at " + std::to_string(r.energyKeV) + " keV");
  }
}

TEST(LeadTable, MatchesNistOnBothSidesOfTheKEdge) {
  std::vector<std::string> problems;
  const std::vector<double> lead = ReadPbMus(problems);
  ASSERT_TRUE(problems.empty());
  for (const Reference& r : kNistLead) {
    ExpectRelativelyNear(lead[Bin(r.energyKeV)], r.value * kNistDensityLead, kGridTolerance,
                         "lead at " + std::to_string(r.energyKeV) + " keV");
  }
  // 88.0 keV lies just below the K edge, 88.5 keV above it.
  ExpectRelativelyNear(lead[Bin(88.0)], kNistLeadBelowK * kNistDensityLead, kGridTolerance,
                       "lead at 88.0 keV");
  EXPECT_GT(lead[Bin(88.5)], 3.5 * lead[Bin(88.0)]);
}

TEST(MaterialFiles, TotalsMatchNist) {
  struct Case {
    const char* file;
    const std::vector<Reference>& reference;
  };
  const Case cases[] = {
      {"Water.mix", kNistWater}, {"Al.ele", kNistAluminium}, {"Pb.ele", kNistLead}};
  for (const Case& c : cases) {
    std::vector<std::string> problems;
    const MaterialTable table = ReadMaterial(c.file, problems);
    ASSERT_TRUE(problems.empty()) << c.file;
    for (const Reference& r : c.reference) {
      ExpectRelativelyNear(InterpolateTotal(table, r.energyKeV / 1000.0), r.value,
                           kMaterialTolerance,
                           std::string(c.file) + " at " + std::to_string(r.energyKeV) + " keV");
    }
  }
}

// The published edge energies and the number of edges between 1 and 150 keV each material
// must show (K, L1-L3, M1-M5 for the heavy elements). The printed energy of an edge pair is
// the database's edge rounded up to four digits.
TEST(MaterialFiles, EdgesSitWhereTheTablesPutThem) {
  struct Case {
    const char* file;
    std::vector<double> edgesKeV;  // published edge energies that must appear
    size_t edgeCount;
  };
  const Case cases[] = {
      {"Pb.ele", {13.0352, 15.2000, 15.8608, 88.0045}, 9},
      {"W.ele", {10.2068, 11.5440, 12.0998, 69.5250}, 9},
      {"Gd.ele", {7.2428, 7.9303, 8.3756, 50.2391}, 9},
      {"Cu.ele", {1.0961, 8.9789}, 2},
      {"Mo.ele", {2.5202, 2.6251, 2.8655, 19.9995}, 4},
      {"Al.ele", {1.5596}, 1},
      {"Air.mix", {3.2059}, 1},  // argon K: air's photoabsorption rises by about 11 %
      {"Water.mix", {}, 0},
      {"Be.ele", {}, 0},
  };
  for (const Case& c : cases) {
    std::vector<std::string> problems;
    const MaterialTable table = ReadMaterial(c.file, problems);
    ASSERT_TRUE(problems.empty()) << c.file;
    const std::vector<size_t> pairs = EdgePairs(table);
    EXPECT_EQ(pairs.size(), c.edgeCount) << c.file;
    for (size_t r : pairs) {  // an element's own edges jump by 4 % (M1) to 11 times (Al K)
      EXPECT_GT(table.rows[r + 1].photoelectric, 1.03 * table.rows[r].photoelectric)
          << c.file << " at " << table.rows[r].energyMeV * 1000.0 << " keV";
    }
    for (double edge : c.edgesKeV) {
      bool found = false;
      for (size_t r : pairs) {
        found = found || std::fabs(table.rows[r].energyMeV * 1000.0 - edge) <= 0.001 * edge;
      }
      EXPECT_TRUE(found) << c.file << ": no edge pair at " << edge << " keV";
    }
  }
  // Lead's K edge pair against the published values on either side.
  std::vector<std::string> problems;
  const MaterialTable lead = ReadMaterial("Pb.ele", problems);
  const size_t k = EdgePairs(lead).back();
  ExpectRelativelyNear(lead.rows[k].Total(), kNistLeadBelowK, kGridTolerance, "below Pb K");
  ExpectRelativelyNear(lead.rows[k + 1].Total(), kNistLeadAboveK, kGridTolerance, "above Pb K");
}

// Water's form factor starts at the molecule's electron count and its incoherent scattering
// function ends there: at x = 0 all 10 electrons scatter coherently, at large x incoherently.
TEST(ScatterFile, WaterFormFactorAndScatteringFunctionLimits) {
  std::vector<std::string> problems;
  const ScatterTable t = ReadWaterXfs(problems);
  ASSERT_TRUE(problems.empty());
  EXPECT_NEAR(t.formFactor.front(), std::sqrt(2.0 * 1.0 * 1.0 + 8.0 * 8.0), 1e-5);
  EXPECT_EQ(t.scatterFunction.front(), 0.0);
  EXPECT_NEAR(t.scatterFunction.back(), 10.0, 0.01);
  EXPECT_LT(t.formFactor.back(), 0.01);
}

}  // namespace
}  // namespace datafiles
