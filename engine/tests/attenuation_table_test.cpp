// Loading Mus-KV.dat: a stream of 1500 free-format numbers, five per grid row.
#include "engine/attenuation_table.h"

#include <gtest/gtest.h>

#include "testing/engine/synthetic_attenuation.h"
#include "testing/engine/test_support.h"

namespace engine::testing {
namespace {

using AttenuationTableTest = ScratchDirectory;

// The synthetic text must load into the four coefficient arrays exactly, and entry 0 stays zero
// because the grid starts at index 1.
TEST_F(AttenuationTableTest, LoadsTheFiveColumnsByRowPosition) {
  WriteFile(kAttenuationTableFile, SyntheticTableText());
  const Outcome<Coefficients> table = LoadAttenuationTable();
  ASSERT_TRUE(table) << Message(table.Problem());
  const Coefficients expected = SyntheticTable();
  EXPECT_EQ(table.Value().Tungsten, expected.Tungsten);
  EXPECT_EQ(table.Value().Aluminum, expected.Aluminum);
  EXPECT_EQ(table.Value().Copper, expected.Copper);
  EXPECT_EQ(table.Value().AirEnergy, expected.AirEnergy);
  EXPECT_EQ(table.Value().Tungsten[0], 0.0);
}

// Line breaks carry no meaning, the energy column is not checked, records after 300 are
// ignored, and commas separate items as blanks do.
TEST_F(AttenuationTableTest, LayoutAndEnergyColumnDoNotMatter) {
  std::string one_per_line;
  std::string commas;
  // Writes 305 records, five more than the grid holds. Item 0 is a wrong energy 1000+r, and item c
  // is r*10+c followed by ".5E-1". Row 1, column 1 (tungsten) is thus 11.5E-1 = 1.15, row 300,
  // column 4 (air) is 3004.5E-1 = 300.45, and row 150, column 3 (copper) is 1503.5E-1 = 150.35.
  for (int r = 1; r <= kBinCount + 5; ++r) {
    const std::string wrong_energy = std::to_string(1000 + r);
    for (int c = 0; c < 5; ++c) {
      const std::string value = c == 0 ? wrong_energy : std::to_string(r * 10 + c) + ".5E-1";
      one_per_line += "  " + value + "\n";
      commas += value + (c == 4 ? "\r\n" : ",");
    }
  }
  for (const std::string& text : {one_per_line, commas}) {
    WriteFile(kAttenuationTableFile, text);
    const Outcome<Coefficients> table = LoadAttenuationTable();
    ASSERT_TRUE(table) << Message(table.Problem());
    EXPECT_DOUBLE_EQ(table.Value().Tungsten[1], 1.15);
    EXPECT_DOUBLE_EQ(table.Value().AirEnergy[300], 300.45);
    EXPECT_DOUBLE_EQ(table.Value().Copper[150], 150.35);
  }
}

TEST_F(AttenuationTableTest, BadFilesAreRejectedNamingFileAndProblem) {
  // Loads again on each call, so it reflects the file as it stands; "loaded" contains neither
  // expected text, so a load that wrongly succeeds fails the checks.
  auto error = [] {
    const Outcome<Coefficients> table = LoadAttenuationTable();
    return table ? std::string("loaded") : Message(table.Problem());
  };
  // Nothing has been written yet in the scratch directory, so opening fails.
  EXPECT_NE(error().find("Mus-KV.dat"), std::string::npos);
  EXPECT_NE(error().find("cannot be opened"), std::string::npos);

  std::string text = SyntheticTableText();
  // Half the text stops the stream short of 1500 numbers.
  WriteFile(kAttenuationTableFile, text.substr(0, text.size() / 2));
  EXPECT_NE(error().find("Mus-KV.dat: ends after"), std::string::npos) << error();

  text.replace(text.find("\r\n") + 2, 3, "x.5");  // first item of line 2
  WriteFile(kAttenuationTableFile, text);
  EXPECT_NE(error().find("Mus-KV.dat, line 2: 'x.5"), std::string::npos) << error();
}

}  // namespace
}  // namespace engine::testing
