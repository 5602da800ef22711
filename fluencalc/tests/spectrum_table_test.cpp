// fluencalc's spectrum tables and the warning about the HVL's domain, end to end in a scratch
// directory with a synthetic Mus-KV.dat.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "fluencalc/fluencalc_app.h"
#include "testing/engine/synthetic_attenuation.h"
#include "testing/engine/test_support.h"

namespace fluencalc {
namespace {

class SpectrumTableTest : public engine::testing::ScratchDirectory {
 protected:
  void SetUp() override {
    ScratchDirectory::SetUp();
    WriteFile("Mus-KV.dat", engine::testing::SyntheticTableText());
  }
  int Run(const std::vector<std::string>& args) {
    out_.str("");
    err_.str("");
    return fluencalc::Run(args, out_, err_);
  }
  std::string Line(const std::string& label) {
    const std::string out = out_.str();
    const std::size_t at = out.find(label);
    return at == std::string::npos ? "" : out.substr(at, out.find('\n', at) - at);
  }
  std::ostringstream out_, err_;
};

// The beam calculated, written as a table and read back, gives the same figures: the table
// reader and the quality figures work on the spectrum as the calculation does (the table holds
// the spectrum's shape only, so the beam must lie in the domain where the scale does not count).
TEST_F(SpectrumTableTest, ACalculatedBeamReadBackAsATableHasItsFigures) {
  ASSERT_EQ(Run({"--kv", "100", "--inherent", "3", "--csv", "beam.csv"}), kExitSuccess)
      << err_.str();
  EXPECT_EQ(err_.str(), "");
  std::vector<std::string> lines;
  for (const char* label : {"HVL (exposure-weighted): ", "Second HVL (exposure-weighted): ",
                            "Homogeneity coefficient (exposure-weighted), Al: ",
                            "Mean photon energy (fluence-weighted): ", "Air-kerma HVL"})
    lines.push_back(Line(label));
  std::filesystem::remove("B_FLUEN.dat");

  ASSERT_EQ(Run({"--spectrum", "beam.csv"}), kExitSuccess) << err_.str();
  EXPECT_EQ(Line("Beam: "),
            "Beam: spectrum table beam.csv, 300 bins (middles given), photons up "
            "to 99.5 keV");
  std::size_t k = 0;
  for (const char* label : {"HVL (exposure-weighted): ", "Second HVL (exposure-weighted): ",
                            "Homogeneity coefficient (exposure-weighted), Al: ",
                            "Mean photon energy (fluence-weighted): ", "Air-kerma HVL"})
    EXPECT_EQ(Line(label), lines[k++]);
  EXPECT_FALSE(std::filesystem::exists("B_FLUEN.dat"));  // nothing is written
}

TEST_F(SpectrumTableTest, TableProblemsAndConflictingOptionsAreReported) {
  WriteFile("bad.csv", "energy,fluence\n20,1\n20.3,1\n");
  EXPECT_EQ(Run({"--spectrum", "bad.csv"}), kExitFailure);
  EXPECT_NE(err_.str().find("fluencalc: bad.csv, line 3: the energy 20.3 keV"), std::string::npos)
      << err_.str();
  EXPECT_EQ(Run({"--spectrum", "missing.csv"}), kExitFailure);
  EXPECT_NE(err_.str().find("missing.csv: cannot be opened"), std::string::npos);
  WriteFile("good.csv", "20,1\n");
  EXPECT_EQ(Run({"--spectrum", "good.csv", "--kv", "80"}), kExitUsage);
  EXPECT_NE(err_.str().find("--spectrum excludes --kv"), std::string::npos) << err_.str();
  EXPECT_EQ(Run({"--spectrum", "good.csv", "--spectrum-energies", "edge"}), kExitUsage);
}

// Lightly filtered, the calculator's HVL is far from the air-kerma HVL: a warning, and with
// --strict an error before anything is written; with a few mm of aluminium neither.
TEST_F(SpectrumTableTest, BeamsOutsideTheHvlDomainAreWarnedAbout) {
  ASSERT_EQ(Run({"--kv", "30", "--inherent", "0.1"}), kExitSuccess);
  EXPECT_NE(err_.str().find("fluencalc: warning: the HVL "), std::string::npos) << err_.str();
  EXPECT_NE(err_.str().find(" from the air-kerma HVL "), std::string::npos) << err_.str();
  std::filesystem::remove("B_FLUEN.dat");
  EXPECT_EQ(Run({"--kv", "30", "--inherent", "0.1", "--strict"}), kExitUsage);
  EXPECT_NE(err_.str().find("fluencalc: error: the HVL "), std::string::npos) << err_.str();
  EXPECT_FALSE(std::filesystem::exists("B_FLUEN.dat"));

  ASSERT_EQ(Run({"--kv", "30", "--inherent", "4", "--strict"}), kExitSuccess) << err_.str();
  EXPECT_EQ(err_.str(), "");
}

}  // namespace
}  // namespace fluencalc
