// Loading Mus-KV.dat: a stream of 1500 free-format numbers, five per grid row.
#include "engine/attenuation_table.h"

#include <gtest/gtest.h>

#include "engine/tests/synthetic_attenuation.h"
#include "engine/tests/test_support.h"

namespace engine::testing {
namespace {

using AttenuationTableTest = ScratchDirectory;

TEST_F(AttenuationTableTest, LoadsTheFiveColumnsByRowPosition) {
  WriteFile(kAttenuationTableFile, SyntheticTableText());
  SharedState state;
  std::string error;
  ASSERT_TRUE(LoadAttenuationTable(state, error)) << error;
  SharedState expected;
  FillSyntheticTable(expected);
  EXPECT_EQ(state.MuTungsten, expected.MuTungsten);
  EXPECT_EQ(state.MuAluminum, expected.MuAluminum);
  EXPECT_EQ(state.MuCopper, expected.MuCopper);
  EXPECT_EQ(state.MuAirEnergy, expected.MuAirEnergy);
  EXPECT_EQ(state.MuTungsten[0], 0.0);
}

// Line breaks carry no meaning, the energy column is not checked, records after 300 are
// ignored, and commas separate items as blanks do.
TEST_F(AttenuationTableTest, LayoutAndEnergyColumnDoNotMatter) {
  std::string one_per_line;
  std::string commas;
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
    SharedState state;
    std::string error;
    ASSERT_TRUE(LoadAttenuationTable(state, error)) << error;
    EXPECT_DOUBLE_EQ(state.MuTungsten[1], 1.15);
    EXPECT_DOUBLE_EQ(state.MuAirEnergy[300], 300.45);
    EXPECT_DOUBLE_EQ(state.MuCopper[150], 150.35);
  }
}

TEST_F(AttenuationTableTest, BadFilesAreRejectedNamingFileAndProblem) {
  SharedState state;
  std::string error;
  EXPECT_FALSE(LoadAttenuationTable(state, error));
  EXPECT_NE(error.find("Mus-KV.dat"), std::string::npos);
  EXPECT_NE(error.find("cannot be opened"), std::string::npos);

  std::string text = SyntheticTableText();
  WriteFile(kAttenuationTableFile, text.substr(0, text.size() / 2));
  EXPECT_FALSE(LoadAttenuationTable(state, error));
  EXPECT_NE(error.find("Mus-KV.dat: ends after"), std::string::npos) << error;

  text.replace(text.find("\r\n") + 2, 3, "x.5");  // first item of line 2
  WriteFile(kAttenuationTableFile, text);
  EXPECT_FALSE(LoadAttenuationTable(state, error));
  EXPECT_NE(error.find("Mus-KV.dat, line 2: 'x.5"), std::string::npos) << error;
  // Nothing was stored by the failed loads.
  EXPECT_EQ(state.MuTungsten[1], 0.0);
}

}  // namespace
}  // namespace engine::testing
