// The spectrum table reader: rows onto the grid's bins, and a message naming the line for every
// kind of row the half-value layers could not use.
#include "fluencalc/spectrum_csv.h"

#include <gtest/gtest.h>

namespace fluencalc {
namespace {

// The first table mixes CRLF endings, a header row, a blank line and comment lines, and its
// numbers carry a leading space, an exponent and a plus sign. Only the three numeric rows count.
// As lower edges, 16.25 keV is read as the bin centred on 16.5 keV, index 33 here; 16.75 keV goes
// to index 34; and 99.75 keV makes TopBin 200.
TEST(SpectrumCsv, RowsLandOnTheirBinsWhetherMiddlesOrLowerEdgesAreGiven) {
  const std::string text =
      "# a published spectrum\r\nenergy_keV,fluence\r\n\r\n16.25, 0.5\r\n16.75,1e-1\r\n"
      "99.75,+2\r\n# trailing comment\r\n";
  const CsvSpectrumOutcome lower = ParseSpectrumCsv(text, "s.csv", BinEnergy::LowerEdge);
  ASSERT_TRUE(lower.Spectrum) << lower.Problem;
  EXPECT_EQ(lower.Spectrum->Rows, 3);
  EXPECT_EQ(lower.Spectrum->TopBin, 200);       // 100 keV
  EXPECT_EQ(lower.Spectrum->Photons[33], 0.5);  // 16.5 keV
  EXPECT_EQ(lower.Spectrum->Photons[34], 0.1);
  EXPECT_EQ(lower.Spectrum->Photons[32], 0.0);

  // Read as middles, 16.5 keV goes straight to bin 33 and 150 keV raises TopBin to 300. The zero
  // at 17 keV is still counted as a row.
  const CsvSpectrumOutcome middles =
      ParseSpectrumCsv("16.5,1\n17,0\n150,3\n", "m.csv", BinEnergy::Centre);
  ASSERT_TRUE(middles.Spectrum) << middles.Problem;
  EXPECT_EQ(middles.Spectrum->Photons[33], 1.0);
  EXPECT_EQ(middles.Spectrum->TopBin, 300);
  // A zero at the top does not raise the highest bin with photons.
  EXPECT_EQ(ParseSpectrumCsv("20,1\n30,0\n", "z.csv", BinEnergy::Centre).Spectrum->TopBin, 40);
}

// Each case pairs a text and its energy convention with a fragment that must appear in the
// message. The line numbers count header and blank lines. "20" and "20.0" fall on the same bin, so
// the second is a duplicate. A table that is empty or all zeros is refused without a line number.
TEST(SpectrumCsv, RowsThatCannotBeUsedAreRefusedWithTheirLine) {
  struct Case {
    const char* text;
    BinEnergy position;
    const char* problem;
  };
  const Case cases[] = {
      {"energy,fluence\n20,1,2\n", BinEnergy::Centre, "t.csv, line 2: expected two columns"},
      {"20;1\n", BinEnergy::Centre, "t.csv, line 1: expected two columns"},
      {"20,1\n21,x\n", BinEnergy::Centre, "t.csv, line 2: the fluence is not a number"},
      {"20,1\nabc,2\n", BinEnergy::Centre, "t.csv, line 2: the energy is not a number"},
      {"energy,fluence\nE,N\n", BinEnergy::Centre, "t.csv, line 2: the energy is not a number"},
      {"20,nan\n", BinEnergy::Centre, "t.csv, line 1: the fluence is not a number"},
      {"20,-1\n", BinEnergy::Centre, "t.csv, line 1: the fluence must not be negative"},
      {"20.25,1\n", BinEnergy::Centre, "t.csv, line 1: the energy 20.25 keV does not fall on"},
      {"20,1\n", BinEnergy::LowerEdge, "t.csv, line 1: the energy 20 keV does not fall on"},
      {"150.5,1\n", BinEnergy::Centre, "does not fall on a bin"},
      {"149.75,1\n", BinEnergy::LowerEdge, ""},
      {"0,1\n", BinEnergy::Centre, "does not fall on a bin"},
      {"20,1\n\n20.0,2\n", BinEnergy::Centre,
       "t.csv, line 3: the bin of this energy is given twice"},
      {"# nothing\n", BinEnergy::Centre, "t.csv: the table holds no photons"},
      {"20,0\n30,0\n", BinEnergy::Centre, "t.csv: the table holds no photons"},
  };
  for (const Case& c : cases) {
    const CsvSpectrumOutcome read = ParseSpectrumCsv(c.text, "t.csv", c.position);
    // An empty fragment marks a text that must be accepted. Here it shows that a lower edge of
    // 149.75 keV is accepted while a middle of 150.5 keV is refused.
    if (std::string(c.problem).empty()) {
      EXPECT_TRUE(read.Spectrum) << c.text << read.Problem;
      continue;
    }
    EXPECT_FALSE(read.Spectrum) << c.text;
    EXPECT_NE(read.Problem.find(c.problem), std::string::npos) << c.text << " -> " << read.Problem;
  }
  // A file that cannot be opened gets a message naming the path with no line.
  EXPECT_EQ(ReadSpectrumCsv("no-such-spectrum.csv", BinEnergy::Centre).Problem,
            "no-such-spectrum.csv: cannot be opened");
}

}  // namespace
}  // namespace fluencalc
