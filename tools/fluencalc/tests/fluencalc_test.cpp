// fluencalc end to end in a scratch directory with a synthetic Mus-KV.dat.
#include "tools/fluencalc/fluencalc_app.h"

#include <gtest/gtest.h>

#include <sstream>

#include "engine/tests/synthetic_attenuation.h"
#include "engine/tests/test_support.h"

namespace fluencalc {
namespace {

// Each test works in a scratch directory holding a synthetic Mus-KV.dat; relative names such as
// B_FLUEN.dat resolve inside it, as the std::remove at the end of the failure test relies on.
class FluencalcTest : public engine::testing::ScratchDirectory {
 protected:
  void SetUp() override {
    ScratchDirectory::SetUp();
    WriteFile("Mus-KV.dat", engine::testing::SyntheticTableText());
  }
  // Both streams are emptied first, so a test that calls Run in a loop checks only the latest
  // call's output.
  int Run(const std::vector<std::string>& args) {
    out_.str("");
    err_.str("");
    return fluencalc::Run(args, out_, err_);
  }
  std::ostringstream out_, err_;
};

TEST_F(FluencalcTest, StartUpTextsWriteTheExchangeFileAndPrintTheFigures) {
  ASSERT_EQ(Run({}), kExitSuccess) << err_.str();
  const std::vector<std::string> lines = engine::testing::CrlfLines(ReadFile("B_FLUEN.dat"));
  ASSERT_EQ(lines.size(), 310u);
  EXPECT_EQ(lines[0], " Constant potential");
  EXPECT_EQ(lines[3], " Inherent filtration = 2.5 mmAl");
  // Data rows begin at index 9 in 0.5 keV steps, so index 208 is 0.5 + (208 − 9) × 0.5 = 100.0
  // keV.
  EXPECT_EQ(lines[9], "0000.5  0.00000");
  EXPECT_EQ(lines[208], "0100.0  0.00000");
  const std::string out = out_.str();
  for (const char* label : {"HVL: ", " mm Al\n", " mm Cu\n", "Second HVL: ",
                            "Homogeneity coefficient: 0.", "Mean photon energy", "Wrote B_FLUEN"}) {
    EXPECT_NE(out.find(label), std::string::npos) << label << " in\n" << out;
  }
  // The printed report must contain no run of five dashes.
  EXPECT_EQ(out.find("-----"), std::string::npos);
  EXPECT_EQ(err_.str(), "");
}

TEST_F(FluencalcTest, OptionsReachTheBoxesFiltersAndCsv) {
  // A filter file: a name line, a density, the number of rows that follow, then that many rows of
  // six numbers, all with CRLF endings.
  WriteFile("Foil.mix",
            "Foil\r\n2.7\r\n3\r\n"
            "1.000E-03 1.000E+00 1.000E+00 1.000E+03 1.000E+00 1.000E+00\r\n"
            "1.000E-02 1.000E+00 1.000E+00 1.000E+01 1.000E+00 1.000E+00\r\n"
            "2.000E-01 1.000E-01 1.000E-01 1.000E-02 1.000E+00 1.000E+00\r\n");
  ASSERT_EQ(Run({"--kv", "80.0", "--rectification", "three-phase", "--filter", "Foil.mix:0.5",
                 "--quantity", "energy", "--csv", "spectrum.csv", "--edition", "ja"}),
            kExitSuccess)
      << err_.str();
  const std::vector<std::string> lines = engine::testing::CrlfLines(ReadFile("B_FLUEN.dat"));
  EXPECT_EQ(lines[0], "\x20\x8e\x4f\x91\x8a\x31\x32\x83\x73\x81\x5b\x83\x4e");  // " 三相12ピーク"
  // Only the line ends are compared, so the wording before the voltage may differ with the
  // edition.
  EXPECT_EQ(lines[1].substr(lines[1].size() - 7), "80.0 kV");
  EXPECT_EQ(lines[6].substr(lines[6].size() - 13), "Foil : 0.5 mm");
  const std::vector<std::string> csv = engine::testing::CrlfLines(ReadFile("spectrum.csv"));
  // A header line and 300 rows, from 0.5 to 150 keV in 0.5 keV steps.
  ASSERT_EQ(csv.size(), 301u);
  EXPECT_EQ(csv[0], "energy_keV,relative_energy");
  EXPECT_EQ(csv[1], "0.5,0");
  EXPECT_EQ(csv[300], "150,0");
}

TEST_F(FluencalcTest, MatchingPrintsTheMatchedFiltration) {
  ASSERT_EQ(Run({"--match-al", "3"}), kExitSuccess) << err_.str();
  EXPECT_NE(out_.str().find("Matched inherent filtration: "), std::string::npos);
  // A matched run replaces the start-up inherent filtration of 2.5 mm Al in the header.
  EXPECT_EQ(ReadFile("B_FLUEN.dat").find(" Inherent filtration = 2.5 mmAl"), std::string::npos);
}

TEST_F(FluencalcTest, FailuresExitNonZeroAndLeaveTheExchangeFile) {
  WriteFile("Short.mix", "Short\r\n1.0\r\n5\r\n");
  // Each case gives the arguments, the expected exit status and a fragment of the message:
  // kExitUsage for bad arguments, kExitFailure for inputs that parse but cannot be used.
  const struct {
    std::vector<std::string> args;
    int status;
    const char* message;
  } cases[] = {
      {{"--bogus", "1"}, kExitUsage, "unknown option --bogus"},
      {{"--kv"}, kExitUsage, "--kv needs a value"},
      {{"--rectification", "two-phase"}, kExitUsage, "--rectification must be"},
      {{"--match-al", "2", "--match-cu", "0.1"}, kExitUsage, "exclude each other"},
      {{"--match-al", ""}, kExitUsage, "input the measured HVL"},
      {{"--filter", "Short.mix"}, kExitUsage, "--filter needs FILE:MM"},
      {{"--filter", "Short.mix:1"}, kExitFailure, "Short.mix: announces 5 energy rows"},
      {{"--filter", "None.mix:1"}, kExitFailure, "None.mix: cannot be opened"},
      {{"--angle", "0"}, kExitFailure, "tangent is zero"},
      {{"--cu", "1e5"}, kExitFailure, "No photon passes the filtration"},
      {{"--match-al", "45"}, kExitFailure, "The measured HVL 45 mm Al cannot be reached"},
  };
  for (const auto& c : cases) {
    // The file is reset before every case, so each case shows on its own that a failing run leaves
    // it untouched.
    WriteFile("B_FLUEN.dat", "previous");
    EXPECT_EQ(Run(c.args), c.status) << c.message;
    const std::string err = err_.str();
    // rfind at position 0 tests that the error starts with the program prefix.
    EXPECT_EQ(err.rfind("fluencalc: ", 0), 0u) << err;
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    // The only newline must be the last character, so the message is exactly one line.
    EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
    EXPECT_EQ(ReadFile("B_FLUEN.dat"), "previous");
  }
  // With the table gone, even the start-up texts fail, and the whole error text is compared.
  std::remove("Mus-KV.dat");
  EXPECT_EQ(Run({}), kExitFailure);
  EXPECT_EQ(err_.str(), "fluencalc: Mus-KV.dat: cannot be opened\n");
}

TEST_F(FluencalcTest, HelpDocumentsEveryOption) {
  ASSERT_EQ(Run({"--help"}), kExitSuccess);
  for (const char* option :
       {"--kv", "--angle", "--inherent", "--al", "--cu", "--rectification", "--filter",
        "--match-al", "--match-cu", "--quantity", "--edition", "--csv", "--help"}) {
    EXPECT_NE(out_.str().find(option), std::string::npos) << option;
  }
}

}  // namespace
}  // namespace fluencalc
