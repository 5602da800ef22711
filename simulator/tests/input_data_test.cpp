/*
 * Tests the loading of the five input files, each time from a fresh scratch directory holding
 * copies of the fixtures: the values read, the cumulative scatter table, spectrum normalisation
 * and photon counts per bin, and the refusals. Each rejection case spoils one file in its own
 * copy, loads the whole set and expects an InputError whose message names both the file and line
 * and the problem. Loading reads from the working directory, so loadFrom moves into the scratch
 * directory and moves back on every exit. The decimal-comma cases read Phantom.dat alone and check
 * the value used and the single warning.
 */
#include "input_data.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>

#include "test_support.h"

namespace phantomrun {
namespace {

using testing::copyFixtures;
using testing::replaceLine;
using testing::ScratchDirectory;

// Loads the five files of a directory as a run does, from the working directory.
InputData loadFrom(const ScratchDirectory& dir) {
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path);
  // The destructor restores the previous working directory even when loadInputData throws, which
  // every rejection case does; without it the next case would start inside a scratch directory
  // that no longer exists.
  struct Restore {
    std::filesystem::path path;
    ~Restore() { std::filesystem::current_path(path); }
  } restore{previous};
  return loadInputData();
}

// Builds a B_FLUEN.dat text of nine header lines, then one CRLF line per bin with its energy 0.5 ×
// i keV and weight(i); for bin 3 the energy reads "0001.5" under %06.1f.
std::string spectrumFile(const std::function<float(int)>& weight) {
  std::string text;
  for (int h = 1; h <= 9; ++h)
    text += " header " + std::to_string(h) + "\r\n";
  for (int i = 1; i <= SpectrumBins; ++i) {
    char line[32];
    std::snprintf(line, sizeof line, "%06.1f%9.5f\r\n", 0.5 * i, weight(i));
    text += line;
  }
  return text;
}

TEST(InputDataTest, LoadsTheFixtureFiles) {
  ScratchDirectory dir;
  copyFixtures(dir);
  const InputData in = loadFrom(dir);
  // The name keeps its padding: 27 characters of text and three spaces make 30.
  EXPECT_EQ(in.material.name, "Water (synthetic test data)   ");
  EXPECT_EQ(in.material.density, 1.0f);
  EXPECT_EQ(in.material.rowCount, 18);
  EXPECT_EQ(in.material.energy[1], 1.0f);   // 1.000E-03 MeV
  EXPECT_EQ(in.material.energy[8], 10.0f);  // 1.000E-02 MeV
  EXPECT_EQ(in.scatter.x[45], 15.0f);
  EXPECT_EQ(in.lead.lead[300], 21.041f);  // "150.0     21.041": the energy column is not used
  EXPECT_EQ(in.spectrum.header[4], " Inherent filtration = 2.5 mmA");  // cut after byte 30
  EXPECT_EQ(in.spectrum.header[5], " Added filter (Al) = 0 mm     ");  // padded to 30 bytes
  EXPECT_EQ(in.spectrum.binLimit, 160);                                // last photons at 79.5 keV
  EXPECT_EQ(in.parameters.ffd, 100.0f);
  EXPECT_EQ(in.parameters.histories, 20000.0f);
  EXPECT_EQ(in.parameters.resultFileName, "result.txt");
}

TEST(InputDataTest, CumulativeTableRisesFromZeroToOne) {
  ScatterTable t;
  for (int i = 1; i <= ScatterRows; ++i) {
    t.x[i] = static_cast<float>(i - 1);
    t.formFactor[i] = 1.0f;
    t.scatterFunction[i] = static_cast<float>(i);
  }
  // The row-10 check below: x[3..10] add up to 2 + 3 + … + 9 = 44, out of a total of 989, so
  // cumulative[10] is 44 / 989.
  buildCumulativeTable(t);
  // With F = 1 and unit steps each interval weighs x[i]; the first carries nothing.
  EXPECT_EQ(t.scatterMax, 45.0f);
  EXPECT_EQ(t.cumulative[1], 0.0f);
  EXPECT_EQ(t.cumulative[2], 0.0f);
  const float total = 44.0f * 45.0f / 2.0f - 1.0f;  // sum of x[i] for i = 3..45
  EXPECT_FLOAT_EQ(t.cumulative[3], 2.0f / total);
  EXPECT_FLOAT_EQ(t.cumulative[10], (9.0f * 10.0f / 2.0f - 1.0f) / total);
  EXPECT_EQ(t.cumulative[45], 1.0f);
  EXPECT_EQ(t.cumulativeTop, 1.0f);
}

TEST(InputDataTest, NormalisationAndBinLimit) {
  SpectrumTable equal;
  for (int i = 1; i <= SpectrumBins; ++i)
    equal.weight[i] = 0.25f;
  normaliseSpectrum(equal);
  // binLimit is one past the last bin with weight: 300 equal bins give 301, and bins filled up to
  // 200 give 201; the fixture's 160 matches its last photons in bin 159 at 79.5 keV.
  EXPECT_EQ(equal.binLimit, 301);
  // Normalising makes the weights add up to 1, so 300 equal weights of 0.25 become 1/300 each.
  EXPECT_FLOAT_EQ(equal.weight[1], 1.0f / 300.0f);
  EXPECT_EQ(equal.weight[301], 0.0f);

  // Weights ending in zeros from bin 201 on; the scale of the weights does not matter.
  SpectrumTable counts, fractions;
  // Weights of 7i and of 0.0007i are proportional, so once normalised they must agree to within
  // float rounding.
  for (int i = 1; i <= 200; ++i) {
    counts.weight[i] = static_cast<float>(i * 7);
    fractions.weight[i] = static_cast<float>(i) * 0.0007f;
  }
  normaliseSpectrum(counts);
  normaliseSpectrum(fractions);
  EXPECT_EQ(counts.binLimit, 201);
  for (int i = 1; i <= 200; ++i) {
    EXPECT_NEAR(counts.weight[i], fractions.weight[i], 1e-5 * counts.weight[i]) << "bin " << i;
  }

  // 1000 histories at a weight of 0.0009 give 0.9 photons, truncated to none.
  SpectrumTable small;
  small.weight[2] = 0.0009f;
  EXPECT_EQ(binPhotonCount(small, 1000.0f, 2), 0);
  small.weight[2] = 0.5f;
  // 1001 × 0.5 = 500.5 gives 500: the count is cut toward zero, not rounded.
  EXPECT_EQ(binPhotonCount(small, 1001.0f, 2), 500);
}

// spoil edits a fresh copy of the fixtures; where and problem are substrings that must both appear
// in the error message.
struct Rejection {
  const char* name;
  std::function<void(const ScratchDirectory&)> spoil;
  const char* where;  // file and line the message must name
  const char* problem;
};

TEST(InputDataTest, RejectsDataTheTransportCannotUse) {
  const Rejection cases[] = {
      {"missing file", [](auto& d) { std::filesystem::remove(d.path / "Water.xfs"); },
       "Water.xfs:", "cannot open"},
      {"short file",
       [](auto& d) {
         auto lines = testing::splitLines(testing::readFile(d.path / "PbMus.dat"), "\r\n");
         lines.pop_back();
         std::string text;
         for (auto& l : lines)
           text += l + "\r\n";
         testing::writeFile(d.path / "PbMus.dat", text);
       },
       "PbMus.dat, line 300", "too short"},
      {"field not a number",
       [](auto& d) {
         replaceLine(d.path / "Water.mix", 5, "2.000E-03 3.0x1E+00 1.464E-01 6.125E+02");
       },
       "Water.mix, line 5", "not a number"},
      {"more than 80 rows", [](auto& d) { replaceLine(d.path / "Water.mix", 3, "81"); },
       "Water.mix, line 3", "more than 80"},
      {"decreasing energy",
       [](auto& d) {
         replaceLine(d.path / "Water.mix", 6, "1.500E-03 1.000E+00 1.000E-01 1.000E+02");
       },
       "Water.mix, line 6", "decreases"},
      // 14 rows end at 60 keV, below the spectrum's 79.5 keV.
      {"table ends below the spectrum", [](auto& d) { replaceLine(d.path / "Water.mix", 3, "14"); },
       "Water.mix, line 17", "above the highest photon energy"},
      {"zero coefficient in a row used",
       [](auto& d) {
         replaceLine(d.path / "Water.mix", 14, "3.000E-02 0.000E+00 1.700E-01 1.815E-01");
       },
       "Water.mix, line 14", "must be positive"},
      // Found by fuzzing: log-log extrapolation below a table that starts above the cut-off,
      // and coefficients whose interpolation rounds to zero or whose sum to infinity.
      {"table starts above the cut-off",
       [](auto& d) {
         auto lines = testing::splitLines(testing::readFile(d.path / "Water.mix"), "\r\n");
         lines.erase(lines.begin() + 3, lines.begin() + 8);  // rows 1 to 5 keV
         lines[2] = "13";
         std::string text;
         for (auto& l : lines)
           text += l + "\r\n";
         testing::writeFile(d.path / "Water.mix", text);
       },
       "Water.mix, line 4", "lowest tracked photon energy"},
      {"coefficient below the single-precision range",
       [](auto& d) {
         // 1e-39 lies below the smallest normal single-precision value, about 1.18e-38, and is
         // refused as not positive.
         replaceLine(d.path / "Water.mix", 14, "3.000E-02 1.000E-39 1.700E-01 1.815E-01");
       },
       "Water.mix, line 14", "must be positive"},
      {"coefficients too large to add up",
       [](auto& d) {
         replaceLine(d.path / "Water.mix", 14, "3.000E-02 1.000E+38 1.000E+38 1.000E+38");
       },
       "Water.mix, line 14", "too large"},
      {"energy beyond the single-precision range in keV",
       [](auto& d) {
         // 1e37 MeV is 1e40 keV, beyond the largest float, about 3.4e38.
         replaceLine(d.path / "Water.mix", 21, "1.000E+37 1.000E+00 1.000E+00 1.000E+00");
       },
       "Water.mix, line 21", "out of range"},
      {"negative lead coefficient",
       [](auto& d) { replaceLine(d.path / "PbMus.dat", 10, "  5.0     -1.000"); },
       "PbMus.dat, line 10", "negative"},
      {"x not increasing",
       [](auto& d) { replaceLine(d.path / "Water.xfs", 10, "    0.0900    1.00000    1.00000"); },
       "Water.xfs, line 10", "does not increase"},
      {"x ends below 10",
       [](auto& d) {
         std::string text;
         for (int i = 1; i <= ScatterRows; ++i) {
           char line[64];
           // x = 0.2 × i, so the last row, 45, ends at 9.0, short of 10.
           std::snprintf(line, sizeof line, "%10.4f%12.5f%12.5f\r\n", 0.2 * i, 1.0, 1.0);
           text += line;
         }
         testing::writeFile(d.path / "Water.xfs", text);
       },
       "Water.xfs, line 45", "above 10"},
      {"form factor only above what a 5 keV photon can reach",
       [](auto& d) {
         // Rows 2 to 30 get a zero form factor, so coherent scattering could only begin at row 31,
         // which lies beyond what a 5 keV photon can reach.
         for (int i = 2; i <= 30; ++i) {
           char line[64];
           std::snprintf(line, sizeof line, "%10.4f%12.5f%12.5f", 0.02 * (i - 1), 0.0, 0.1);
           replaceLine(d.path / "Water.xfs", i, line);
         }
       },
       "Water.xfs, line 30", "could never scatter coherently"},
      {"all-zero spectrum",
       [](auto& d) {
         // With every weight zero there is no spectrum to normalise, and the message names only
         // the file.
         testing::writeFile(d.path / "B_FLUEN.dat", spectrumFile([](int) { return 0.0f; }));
       },
       "B_FLUEN.dat:", "no photons"},
      {"negative lead thickness", [](auto& d) { replaceLine(d.path / "Phantom.dat", 1, "-1.0"); },
       "Phantom.dat, line 1", "not negative"},
      {"parameter out of range", [](auto& d) { replaceLine(d.path / "Phantom.dat", 3, "1.0E+99"); },
       "Phantom.dat, line 3", "not a number"},
      {"FFD not beyond the phantom", [](auto& d) { replaceLine(d.path / "Phantom.dat", 4, "10"); },
       "Phantom.dat, line 4", "greater than the phantom thickness"},
      {"no histories", [](auto& d) { replaceLine(d.path / "Phantom.dat", 5, "0"); },
       "Phantom.dat, line 5", "must be positive"},
      {"bin counts overflow", [](auto& d) { replaceLine(d.path / "Phantom.dat", 5, "1.0E12"); },
       "Phantom.dat, line 5", "would exceed 2147483647"},
      // Runs whose every summary figure would be undefined.
      {"no field", [](auto& d) { replaceLine(d.path / "Phantom.dat", 3, "0"); },
       "Phantom.dat, line 3", "the field size (0 cm) must be at least 0.2 cm"},
      {"a field between two cell centres",
       [](auto& d) { replaceLine(d.path / "Phantom.dat", 3, "0.19"); }, "Phantom.dat, line 3",
       "must be at least 0.2 cm"},
      {"no bin gets a photon", [](auto& d) { replaceLine(d.path / "Phantom.dat", 5, "0.9"); },
       "Phantom.dat, line 5", "the number of histories (0.9) is too small"},
      {"no result name line",
       [](auto& d) {
         testing::writeFile(d.path / "Phantom.dat", "1\r\n10\r\n30\r\n100\r\n1000\r\n");
       },
       "Phantom.dat, line 6", "too short"},
  };
  // Each case spoils its own copy, so no two faults meet; an exception that is not an InputError
  // escapes the loop and fails the test.
  for (const Rejection& c : cases) {
    ScratchDirectory dir;
    copyFixtures(dir);
    c.spoil(dir);
    try {
      loadFrom(dir);
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const InputError& error) {
      const std::string message = error.what();
      EXPECT_NE(message.find(c.where), std::string::npos) << c.name << ": " << message;
      EXPECT_NE(message.find(c.problem), std::string::npos) << c.name << ": " << message;
    }
  }
}

// "10,5" reads as 10, as the free format describes; the reading is kept and each such value is
// warned of with its file, line, text and the value used.
TEST(InputDataTest, DecimalCommasAreReadAsDescribedAndWarnedOf) {
  const struct {
    int line;
    const char* text;
    float value;
    const char* warning;  // nullptr: none
  } cases[] = {
      {2, "10,5", 10.0f,
       "Phantom.dat, line 2: the phantom thickness '10,5' is read as 10 (the decimal point is "
       "'.'; a comma ends the value)"},
      {1, "0,5 mm", 0.0f, "Phantom.dat, line 1: the lead thickness '0,5' is read as 0"},
      {5, "2,0E4", 2.0f, "Phantom.dat, line 5: the number of histories '2,0E4' is read as 2"},
      {3, "30, 40", 30.0f, nullptr},  // a list, not a decimal comma
      {3, "30.5,1", 30.5f, nullptr},  // already has its decimal point
      {3, "30,", 30.0f, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ScratchDirectory dir;
    copyFixtures(dir);
    replaceLine(dir.path / "Phantom.dat", c.line, c.text);
    RunParameters p;
    try {
      // Reads only Phantom.dat, by its full path, so the working directory plays no part.
      p = loadRunParameters((dir.path / "Phantom.dat").string());
    } catch (const InputError& error) {
      ADD_FAILURE() << error.what();
      continue;
    }
    const float values[] = {p.leadThickness, p.phantomThickness, p.fieldSize, p.ffd, p.histories};
    EXPECT_EQ(values[c.line - 1], c.value);
    if (!c.warning) {
      EXPECT_TRUE(p.warnings.empty());
      continue;
    }
    // Exactly one warning: one replaced line can hold one decimal comma.
    ASSERT_EQ(p.warnings.size(), 1u);
    EXPECT_NE(p.warnings[0].find(c.warning), std::string::npos) << p.warnings[0];
  }
}

TEST(InputDataTest, AcceptsFaultsOutsideTheRowsUsed) {
  ScratchDirectory dir;
  copyFixtures(dir);
  // Row 18 (200 keV) lies above every tracked energy, row 1 (1 keV) below the 5 keV cut-off.
  replaceLine(dir.path / "Water.mix", 21, "2.000E-01 0.000E+00 0.000E+00 0.000E+00");
  replaceLine(dir.path / "Water.mix", 4, "1.000E-03 0.000E+00 1.000E-01 4.900E+03");
  // Neither row lies within the tracked energies, so the faults in them are not checked.
  EXPECT_NO_THROW(loadFrom(dir));
}

}  // namespace
}  // namespace phantomrun
