// Every shipped data file obeys the layout both programs read it with.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "testing/data/data_layout.h"

namespace datafiles {
namespace {

std::string Join(const std::vector<std::string>& problems) {
  std::string text;
  for (const std::string& p : problems)
    text += p + "\n";
  return text;
}

std::vector<std::string> MaterialFileNames() {
  std::vector<std::string> names = DataFilesWithExtension(".ele");
  for (const std::string& n : DataFilesWithExtension(".mix"))
    names.push_back(n);
  return names;
}

TEST(MaterialLibrary, HoldsTheFilterElementsAndTissueMixtures) {
  const std::vector<std::string> names = MaterialFileNames();
  const std::set<std::string> present(names.begin(), names.end());
  for (const char* required :
       {"Be.ele",   "C.ele",       "Al.ele",     "Ti.ele",   "Fe.ele",        "Cu.ele",
        "Zn.ele",   "Mo.ele",      "Rh.ele",     "Ag.ele",   "Sn.ele",        "Gd.ele",
        "W.ele",    "Pb.ele",      "Water.mix",  "PMMA.mix", "Polythene.mix", "SoftTissue.mix",
        "Bone.mix", "Adipose.mix", "Breast.mix", "Air.mix"}) {
    EXPECT_TRUE(present.count(required)) << required;
  }
}

class MaterialFileTest : public testing::TestWithParam<std::string> {};

TEST_P(MaterialFileTest, ObeysLayoutAndContentRules) {
  std::vector<std::string> problems;
  const MaterialTable table = ReadMaterial(GetParam(), problems);
  EXPECT_TRUE(problems.empty()) << Join(problems);
  EXPECT_FALSE(table.rows.empty());
}

// An edge is two rows of one energy between 1 and 150 keV: the photoelectric coefficient
// never falls across it (the edge of a trace element may rise by less than the four printed
// digits show), the scattering coefficients are continuous.
TEST_P(MaterialFileTest, EdgePairsJumpOnlyInPhotoabsorption) {
  std::vector<std::string> problems;
  const MaterialTable table = ReadMaterial(GetParam(), problems);
  ASSERT_TRUE(problems.empty()) << Join(problems);
  for (size_t r : EdgePairs(table)) {
    const MaterialRow& below = table.rows[r];
    const MaterialRow& above = table.rows[r + 1];
    SCOPED_TRACE("edge at " + std::to_string(below.energyMeV * 1000.0) + " keV");
    EXPECT_GE(below.energyMeV, 0.001);
    EXPECT_LE(below.energyMeV, 0.150);
    EXPECT_GE(above.photoelectric, below.photoelectric);
    EXPECT_NEAR(above.coherent, below.coherent, 0.002 * below.coherent);
    EXPECT_NEAR(above.incoherent, below.incoherent, 0.002 * below.incoherent);
  }
}

INSTANTIATE_TEST_SUITE_P(ShippedMaterials, MaterialFileTest, testing::ValuesIn(MaterialFileNames()),
                         [](const testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param;
                           for (char& c : name) {
                             if (c == '.')
                               c = '_';
                           }
                           return name;
                         });

TEST(MaterialFiles, WaterFitsTheSimulatorTable) {
  std::vector<std::string> problems;
  const MaterialTable water = ReadMaterial("Water.mix", problems);
  EXPECT_TRUE(problems.empty()) << Join(problems);
  EXPECT_LE(water.rows.size(), static_cast<size_t>(kSimulatorMaxRows));
}

// A layout reader must refuse what the files must never contain.
TEST(LayoutReaders, FixedFieldsFollowTheImpliedDecimalRule) {
  EXPECT_EQ(ParseFixedField(" 1.000E-03", 3), 1.0e-3);
  EXPECT_EQ(ParseFixedField("   1000", 3), 1.0);  // no point: three implied decimals
  EXPECT_EQ(ParseFixedField(" 1.5D+01", 3), 15.0);
  EXPECT_EQ(ParseFixedField("     ", 1), 0.0);
  EXPECT_FALSE(ParseFixedField(" 1.0x", 3).has_value());
  EXPECT_FALSE(ParseItem("12abc").has_value());
}

TEST(GridFiles, MusKvIsAStreamOf1500RealsOnTheGrid) {
  std::vector<std::string> problems;
  ReadMusKv(problems);
  EXPECT_TRUE(problems.empty()) << Join(problems);
}

TEST(GridFiles, PbMusHasTheSimulatorsColumns) {
  std::vector<std::string> problems;
  ReadPbMus(problems);
  EXPECT_TRUE(problems.empty()) << Join(problems);
}

// Between grid points the attenuation only rises across an absorption edge. Above 5 keV the
// rises must sit in exactly the grid intervals that hold the element's K and L edges.
TEST(GridFiles, CoefficientsRiseOnlyAcrossTheEdges) {
  std::vector<std::string> problems;
  const AttenuationTable table = ReadMusKv(problems);
  const std::vector<double> lead = ReadPbMus(problems);
  ASSERT_TRUE(problems.empty()) << Join(problems);
  struct Case {
    const char* name;
    const std::vector<double>* column;
    std::set<double> risingFromKeV;  // lower grid energy of each interval holding an edge
  };
  const Case cases[] = {
      {"tungsten",
       &table.tungsten,
       {10.0, 11.5, 12.0, 69.5}},  // L3 10.21, L2 11.54, L1 12.10, K 69.5
      {"aluminium", &table.aluminum, {}},
      {"copper", &table.copper, {8.5}},           // K 8.98
      {"lead", &lead, {13.0, 15.0, 15.5, 88.0}},  // L3 13.04, L2 15.20, L1 15.86, K 88.00
  };
  for (const Case& c : cases) {
    std::set<double> rising;
    for (int i = 10; i < kGridBins; ++i) {
      if ((*c.column)[i + 1] > (*c.column)[i])
        rising.insert(kGridStepKeV * i);
    }
    EXPECT_EQ(rising, c.risingFromKeV) << c.name;
  }
}

// Water.xfs for the described run, and one file per material a study may put in the beam.
class ScatterFileTest : public testing::TestWithParam<std::string> {};

TEST_P(ScatterFileTest, CoversEveryMomentumTransfer) {
  std::vector<std::string> problems;
  const ScatterTable t = ReadScatterFile(GetParam(), problems);
  ASSERT_TRUE(problems.empty()) << Join(problems);
  ASSERT_EQ(t.x.size(), static_cast<size_t>(kScatterRows));
  EXPECT_EQ(t.x.front(), 0.0);
  // The largest momentum transfer of the simulation: a 150 keV photon scattered backwards,
  // x = E / hc with hc = 12.4 keV Angstrom as the simulator takes it.
  EXPECT_GT(t.x.back(), 150.0 / 12.4);
  for (int i = 1; i < kScatterRows; ++i) {
    EXPECT_GT(t.x[i], t.x[i - 1]) << "row " << i + 1;
    EXPECT_LE(t.formFactor[i], t.formFactor[i - 1]) << "row " << i + 1;
    EXPECT_GE(t.scatterFunction[i], t.scatterFunction[i - 1]) << "row " << i + 1;
  }
  // The simulator takes row 45 as the largest S for its rejection test.
  EXPECT_EQ(t.scatterFunction.back(),
            *std::max_element(t.scatterFunction.begin(), t.scatterFunction.end()));
  // Scaled to 10 electrons, as water's molecule: at large x every electron scatters
  // incoherently.
  EXPECT_NEAR(t.scatterFunction.back(), 10.0, 0.01);
}

// Every material a study may use as its slab or its surrounding air has both files.
TEST(ScatterFile, EveryPhantomMaterialHasOne) {
  const std::vector<std::string> names = DataFilesWithExtension(".xfs");
  const std::set<std::string> present(names.begin(), names.end());
  for (const char* stem : {"Water", "SoftTissue", "PMMA", "Bone", "Adipose", "Breast", "Polythene",
                           "Air", "TG195"}) {
    EXPECT_TRUE(present.count(std::string(stem) + ".xfs")) << stem;
    EXPECT_TRUE(std::filesystem::exists(DataPath(std::string(stem) + ".mix"))) << stem;
  }
}

INSTANTIATE_TEST_SUITE_P(ShippedScatterFiles, ScatterFileTest,
                         testing::ValuesIn(DataFilesWithExtension(".xfs")),
                         [](const testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param;
                           std::replace(name.begin(), name.end(), '.', '_');
                           return name;
                         });

TEST(RunFile, PhantomDatDescribesARunTheGeometryHolds) {
  std::vector<std::string> problems;
  const RunParameters run = ReadPhantom(problems);
  ASSERT_TRUE(problems.empty()) << Join(problems);
  EXPECT_LT(run.phantomCm, run.ffdCm);  // the slab lies between focus and film
  EXPECT_LE(run.fieldCm, 40.0);         // within the 40 cm x 40 cm slab
  EXPECT_EQ(run.histories, std::floor(run.histories));
  EXPECT_EQ(run.resultName, "Result.dat");
}

}  // namespace
}  // namespace datafiles
