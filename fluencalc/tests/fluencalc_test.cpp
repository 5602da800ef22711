// fluencalc end to end in a scratch directory with a synthetic Mus-KV.dat.
#include "fluencalc/fluencalc_app.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "testing/engine/synthetic_attenuation.h"
#include "testing/engine/test_support.h"

namespace fluencalc {
namespace {

// Each test runs in the base fixture's scratch directory, which is where Run looks for its files.
class FluencalcTest : public engine::testing::ScratchDirectory {
 protected:
  void SetUp() override {
    ScratchDirectory::SetUp();
    // Without --data, Run reads Mus-KV.dat from the current directory, so each test starts with
    // the synthetic table there.
    WriteFile("Mus-KV.dat", engine::testing::SyntheticTableText());
  }
  int Run(const std::vector<std::string>& args) {
    // Cleared before every call so that each check sees only that call's output.
    out_.str("");
    err_.str("");
    return fluencalc::Run(args, out_, err_);
  }
  std::ostringstream out_, err_;
};

TEST_F(FluencalcTest, StartUpTextsWriteTheExchangeFileAndPrintTheFigures) {
  // No options, so every box keeps its start-up text.
  ASSERT_EQ(Run({}), kExitSuccess) << err_.str();
  const std::vector<std::string> lines = engine::testing::CrlfLines(ReadFile("B_FLUEN.dat"));
  ASSERT_EQ(lines.size(), 310u);
  EXPECT_EQ(lines[0], " Constant potential");
  EXPECT_EQ(lines[3], " Inherent filtration = 2.5 mmAl");
  EXPECT_EQ(lines[9], "0000.5  0.00000");
  EXPECT_EQ(lines[208], "0100.0  0.00000");
  const std::string out = out_.str();
  EXPECT_EQ(out.substr(0, out.find('\n')),
            "Beam: 100 kV constant potential, target angle 12 degrees, inherent filtration 2.5 mm "
            "Al, added 0 mm Al + 0 mm Cu, optional filters: none");
  // The homogeneity labels end in '0.' because each coefficient here is below 1.
  for (const char* label :
       {"\nHVL (exposure-weighted): ", " mm Al\n", " mm Cu\n",
        "Second HVL (exposure-weighted): ", "Homogeneity coefficient (exposure-weighted), Al: 0.",
        "Homogeneity coefficient (exposure-weighted), Cu: 0.",
        "Effective energy (mono-energetic, same first HVL in Al): ",
        "Mean photon energy (fluence-weighted): ", "Mean photon energy (exposure-weighted): ",
        "Wrote B_FLUEN"}) {
    EXPECT_NE(out.find(label), std::string::npos) << label << " in\n" << out;
  }
  EXPECT_EQ(out.find("-----"), std::string::npos);
  // The start-up texts raise no warning.
  EXPECT_EQ(err_.str(), "");
}

TEST_F(FluencalcTest, OptionsReachTheBoxesFiltersAndCsv) {
  // A filter material file: a name, a number, the count of energy rows (3) and that many rows of
  // six numbers, with CR LF line ends.
  WriteFile("Foil.mix",
            "Foil\r\n2.7\r\n3\r\n"
            "1.000E-03 1.000E+00 1.000E+00 1.000E+03 1.000E+00 1.000E+00\r\n"
            "1.000E-02 1.000E+00 1.000E+00 1.000E+01 1.000E+00 1.000E+00\r\n"
            "2.000E-01 1.000E-01 1.000E-01 1.000E-02 1.000E+00 1.000E+00\r\n");
  // Both the '--opt=value' and the '--opt value' forms are accepted.
  ASSERT_EQ(Run({"--kv=80.0", "--rectification", "three-phase", "--filter", "Foil.mix:0.5",
                 "--quantity", "energy", "--csv", "spectrum.csv", "--edition=ja"}),
            kExitSuccess)
      << err_.str();
  const std::vector<std::string> lines = engine::testing::CrlfLines(ReadFile("B_FLUEN.dat"));
  EXPECT_EQ(lines[0], "\x20\x8e\x4f\x91\x8a\x31\x32\x83\x73\x81\x5b\x83\x4e");  // " 三相12ピーク"
  // The exchange file keeps the typed text '80.0', while the CSV comment line prints 80.
  EXPECT_EQ(lines[1].substr(lines[1].size() - 7), "80.0 kV");
  EXPECT_EQ(lines[6].substr(lines[6].size() - 13), "Foil : 0.5 mm");
  // The CSV: comment lines with the conditions and the normalisation, then the 300 bins.
  const std::vector<std::string> csv = engine::testing::CrlfLines(ReadFile("spectrum.csv"));
  ASSERT_EQ(csv.size(), 304u);
  EXPECT_EQ(csv[0].rfind("# fluencalc ", 0), 0u);
  EXPECT_EQ(csv[1].rfind("# beam: 80 kV 3-phase 12-peak, target angle 12 degrees", 0), 0u);
  EXPECT_NE(csv[1].find("optional filters: Foil 0.5 mm"), std::string::npos) << csv[1];
  EXPECT_NE(csv[2].find("normalised to a sum of 1"), std::string::npos) << csv[2];
  EXPECT_EQ(csv[3], "energy_keV,relative_energy");
  EXPECT_EQ(csv[4], "0.5,0");
  EXPECT_EQ(csv[303], "150,0");
  double sum = 0.0;
  // --quantity energy normalises the second column to a sum of 1, checked here to within 1e-12.
  for (std::size_t i = 4; i < csv.size(); ++i)
    sum += std::stod(csv[i].substr(csv[i].find(',') + 1));
  EXPECT_NEAR(sum, 1.0, 1e-12);
}

// Typing mistakes: each is warned about, naming the option, the text and the value used, and the
// calculation goes on as the window's would; with --strict each is an error (status 2) and
// nothing is written.
TEST_F(FluencalcTest, TypingMistakesAreWarnedAboutAndStrictRefusesThem) {
  // 'abc' appears twice because one text yields two warnings: it is read as 0, and 0 kV is then
  // raised to 20 kV. '8O' is read as 8. The last case shows that blanks, an exponent and a leading
  // '+' are accepted without any warning.
  const struct {
    std::vector<std::string> args;
    const char* warning;  // nullptr: none
  } cases[] = {
      {{"--kv", "abc"}, "--kv 'abc' is not wholly a number (the decimal point is '.'): read as 0"},
      {{"--kv", "abc"}, "--kv 'abc': 0 kV is outside 20 ... 150 kV: used 20 kV"},
      {{"--kv", "8O"}, "--kv '8O' is not wholly a number (the decimal point is '.'): read as 8"},
      {{"--kv", "10"}, "--kv '10': 10 kV is outside 20 ... 150 kV: used 20 kV"},
      {{"--kv", "200"}, "--kv '200': 200 kV is outside 20 ... 150 kV: used 150 kV"},
      {{"--cu", "0,1"}, "--cu '0,1' is not wholly a number (the decimal point is '.'): read as 0"},
      {{"--al", ""}, "--al '' is not wholly a number"},
      {{"--al=-0.5"}, "--al '-0.5': a negative thickness (-0.5 mm) is used as typed"},
      {{"--angle", "95"}, "--angle '95': a target angle of 95 degrees is not physical"},
      {{"--angle=90"}, "--angle '90': a target angle of 90 degrees is not physical"},
      {{"--filter", "Foil.mix:0.5mm"}, "--filter Foil.mix '0.5mm' is not wholly a number"},
      {{"--match-al", "2", "--al", "2"}, "--match-al '2': the matched inherent filtration -0.249"},
      {{"--kv", " 80 ", "--angle", "1e1", "--cu", "+.1"}, nullptr},
  };
  // This time the file announces two rows and holds two, so the count matches.
  WriteFile("Foil.mix",
            "Foil\r\n2.7\r\n2\r\n"
            "1.000E-03 1.000E+00 1.000E+00 1.000E+03 1.000E+00 1.000E+00\r\n"
            "2.000E-01 1.000E-01 1.000E-01 1.000E-02 1.000E+00 1.000E+00\r\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
    // The text 'previous' shows whether the run rewrote the file.
    WriteFile("B_FLUEN.dat", "previous");
    ASSERT_EQ(Run(c.args), kExitSuccess) << err_.str();
    EXPECT_NE(ReadFile("B_FLUEN.dat"), "previous");
    if (!c.warning) {
      EXPECT_EQ(err_.str(), "");
      continue;
    }
    EXPECT_NE(err_.str().find(std::string("fluencalc: warning: ") + c.warning), std::string::npos)
        << err_.str();

    // With --strict added, the same arguments must turn the warning into an error of the same
    // text. The run must exit 2, print nothing to out and leave the file as it was.
    std::vector<std::string> strict = c.args;
    strict.push_back("--strict");
    WriteFile("B_FLUEN.dat", "previous");
    EXPECT_EQ(Run(strict), kExitUsage);
    EXPECT_NE(err_.str().find(std::string("fluencalc: error: ") + c.warning), std::string::npos)
        << err_.str();
    EXPECT_EQ(out_.str(), "");
    EXPECT_EQ(ReadFile("B_FLUEN.dat"), "previous");
  }
}

TEST_F(FluencalcTest, OutAndDataNameTheFilesAndOutputsAreCheckedFirst) {
  // Moves the table into tables/, so the run finds it and the .mix file only through --data.
  std::filesystem::create_directories("tables/more");
  std::filesystem::rename("Mus-KV.dat", "tables/Mus-KV.dat");
  WriteFile("tables/Cu.mix",
            "Cu\r\n8.96\r\n2\r\n"
            "1.000E-03 1.000E+00 1.000E+00 1.000E+03 1.000E+00 1.000E+00\r\n"
            "2.000E-01 1.000E-01 1.000E-01 1.000E-02 1.000E+00 1.000E+00\r\n");
  ASSERT_EQ(Run({"--data", "tables", "--filter", "Cu.mix:0.1", "--out", "tables/more/beam.dat"}),
            kExitSuccess)
      << err_.str();
  EXPECT_EQ(engine::testing::CrlfLines(ReadFile("tables/more/beam.dat"))[6],
            " Optional filter (1) = Cu : 0.1 mm");
  // With --out given, no B_FLUEN.dat is written in the current directory.
  EXPECT_FALSE(std::filesystem::exists("B_FLUEN.dat"));
  EXPECT_NE(out_.str().find("Wrote tables/more/beam.dat\n"), std::string::npos);

  // Without --data the table is looked for here.
  EXPECT_EQ(Run({}), kExitFailure);
  // The table has been moved away, so the default lookup here fails with exit 1.
  EXPECT_EQ(err_.str().rfind("fluencalc: Mus-KV.dat: cannot be opened", 0), 0u) << err_.str();

  // A bad output path stops the run before any file is written.
  const struct {
    std::vector<std::string> args;
    int status;
    const char* message;
  } cases[] = {
      {{"--csv", "missing/s.csv"}, kExitFailure, "--csv 'missing/s.csv': there is no folder"},
      {{"--csv", "tables"}, kExitFailure, "--csv 'tables' is a folder"},
      {{"--out", "missing/B.dat"}, kExitFailure, "--out 'missing/B.dat': there is no folder"},
      {{"--out", "/proc/B.dat"},
       kExitFailure,
       "--out '/proc/B.dat': cannot create it: No such file or directory"},
      {{"--csv", "/proc/s.csv"},
       kExitFailure,
       "--csv '/proc/s.csv': cannot create it: No such file or directory"},
      {{"--out", "x.dat", "--csv", "./x.dat"}, kExitUsage, "--csv and --out name the same file"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    // --data is added to each case so the table is found, leaving the output path as the only
    // thing that can stop the run.
    args.insert(args.end(), {"--data", "tables"});
    WriteFile("B_FLUEN.dat", "previous");
    EXPECT_EQ(Run(args), c.status) << c.message;
    EXPECT_NE(err_.str().find(c.message), std::string::npos) << err_.str();
    // Neither the default file nor x.dat is touched, which shows the paths were refused before any
    // writing.
    EXPECT_EQ(ReadFile("B_FLUEN.dat"), "previous");
    EXPECT_FALSE(std::filesystem::exists("x.dat"));
  }
}

TEST_F(FluencalcTest, MatchingPrintsTheMatchedFiltration) {
  // Matching to a measured 3 mm Al HVL means the start-up inherent-filtration line is no longer
  // written.
  ASSERT_EQ(Run({"--match-al", "3"}), kExitSuccess) << err_.str();
  EXPECT_NE(out_.str().find("Matched inherent filtration: "), std::string::npos);
  EXPECT_EQ(ReadFile("B_FLUEN.dat").find(" Inherent filtration = 2.5 mmAl"), std::string::npos);
}

TEST_F(FluencalcTest, FailuresExitNonZeroAndLeaveTheExchangeFile) {
  // Announces five energy rows but holds none.
  WriteFile("Short.mix", "Short\r\n1.0\r\n5\r\n");
  // Usage errors (bad options, missing values, conflicting matches) exit 2; failures of a file or
  // of the calculation exit 1.
  const struct {
    std::vector<std::string> args;
    int status;
    const char* message;
  } cases[] = {
      {{"--bogus", "1"}, kExitUsage, "--bogus"},
      {{"--kv"}, kExitUsage, "--kv"},
      {{"--rectification", "two-phase"}, kExitUsage, "--rectification: two-phase not in"},
      {{"--match-al", "2", "--match-cu", "0.1"}, kExitUsage, "excludes --match-cu"},
      {{"--match-al", ""}, kExitUsage, "input the measured HVL"},
      {{"--filter", "Short.mix"}, kExitUsage, "--filter needs FILE:MM"},
      {{"--filter", "Short.mix:1"}, kExitFailure, "Short.mix: announces 5 energy rows"},
      {{"--filter", "None.mix:1"},
       kExitFailure,
       "None.mix: cannot be opened\nfluencalc: Looked for None.mix in "},
      {{"--angle", "0"}, kExitFailure, "tangent is zero"},
      {{"--cu", "1e5"}, kExitFailure, "No photon passes the filtration"},
      {{"--match-al", "45"}, kExitFailure, "The measured HVL 45 mm Al cannot be reached"},
  };
  for (const auto& c : cases) {
    WriteFile("B_FLUEN.dat", "previous");
    EXPECT_EQ(Run(c.args), c.status) << c.message;
    const std::string err = err_.str();
    EXPECT_EQ(err.rfind("fluencalc: ", 0), 0u) << err;
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    // One line naming the problem (after any warnings); a usage error adds where to read more.
    std::size_t lines = 0;
    // Counts the lines of err that start with neither a warning nor the 'Looked for' hint that
    // follows a file that is not found.
    for (std::size_t at = 0; at < err.size(); at = err.find('\n', at) + 1)
      lines += err.compare(at, 20, "fluencalc: warning: ") != 0 &&
               err.compare(at, 21, "fluencalc: Looked for") != 0;
    // A usage error has one more line, which points to where to read more.
    EXPECT_EQ(lines, c.status == kExitUsage ? 2u : 1u) << err;
    EXPECT_EQ(ReadFile("B_FLUEN.dat"), "previous");
  }
}

TEST_F(FluencalcTest, HelpDocumentsEveryOptionAndVersionNamesTheProgram) {
  ASSERT_EQ(Run({"--help"}), kExitSuccess);
  for (const char* option : {"--kv", "--angle", "--inherent", "--al", "--cu", "--rectification",
                             "--filter", "--match-al", "--match-cu", "--quantity", "--edition",
                             "--csv", "--out", "--data", "--strict", "--version", "--help"}) {
    EXPECT_NE(out_.str().find(option), std::string::npos) << option;
  }
  ASSERT_EQ(Run({"--version"}), kExitSuccess);
  EXPECT_EQ(out_.str().rfind("fluencalc ", 0), 0u);
  // Neither --help nor --version runs a calculation, so no exchange file appears.
  EXPECT_FALSE(std::filesystem::exists("B_FLUEN.dat"));
}

}  // namespace
}  // namespace fluencalc
