// The exchange file B_FLUEN.dat: header texts, layout, encoding and safe replacement.
#include "engine/exchange_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "calculator/editions/texts.h"
#include "common/file_replace.h"
#include "testing/engine/test_support.h"

namespace engine::testing {
namespace {

using ExchangeFileTest = ScratchDirectory;

// A spectrum over bins 2 ... 199 (100 kV) with a known sum.
GridArray SampleSpectrum(double& sum, double& peak) {
  GridArray n{};
  sum = 0.0;
  peak = 0.0;
  for (int i = 2; i <= 199; ++i) {
    n[i] = i * (200 - i);
    sum += n[i];
    if (n[i] > peak)
      peak = n[i];
  }
  return n;
}

// The conditions of the window's start-up texts with the given rectification.
IrradiationConditions StartUp(Rectification rectification = Rectification::ConstantPotential,
                              TypedConditions typed = StartUpConditions()) {
  return ReadConditions(typed, rectification);
}

TEST(ExchangeHeader, EnglishStartUpValues) {
  const ExchangeHeader header =
      BuildExchangeHeader(editions::EnglishTexts().Header, StartUp(), FilterSet{});
  const ExchangeHeader expected = {" Constant potential",
                                   " Tube voltage = 100 kV",
                                   " Target angle = 12 degree",
                                   " Inherent filtration = 2.5 mmAl",
                                   " Added filter (Al) = 0 mm",
                                   " Added filter (Cu) = 0 mm",
                                   " Optional filter (1) =  : 0 mm",
                                   " Optional filter (2) =  : 0 mm",
                                   " Optional filter (3) =  : 0 mm"};
  EXPECT_EQ(header, expected);
}

TEST(ExchangeHeader, BoxTextsVerbatimAngleAndThicknessAsNumbers) {
  FilterSet filters;
  filters.Add({"Gadolinium oxysulfide screen material", 0.2 * 0.1, {}});  // typed 0.2 mm
  const ExchangeHeader header = BuildExchangeHeader(
      editions::EnglishTexts().Header,
      StartUp(Rectification::SinglePhaseFullWave, {"100.0", "12.0", " 2.50", "1", "0.1"}), filters);
  EXPECT_EQ(header[0], " Single-phase full-wave");
  EXPECT_EQ(header[1], " Tube voltage = 100.0 kV");
  EXPECT_EQ(header[2], " Target angle = 12 degree");
  EXPECT_EQ(header[3], " Inherent filtration =  2.50 mmAl");
  EXPECT_EQ(header[6], " Optional filter (1) = Gadolinium oxysulfide screen material : 0.2 mm");
}

TEST(ExchangeHeader, JapaneseLabelsAreShiftJis) {
  const ExchangeHeader header = BuildExchangeHeader(
      editions::JapaneseTexts().Header, StartUp(Rectification::ThreePhase12Peak), FilterSet{});
  // " 三相12ピーク" and " ターゲット角度 = 12度" in code page 932.
  EXPECT_EQ(header[0], "\x20\x8e\x4f\x91\x8a\x31\x32\x83\x73\x81\x5b\x83\x4e");
  EXPECT_EQ(header[2],
            "\x20\x83\x5e\x81\x5b\x83\x51\x83\x62\x83\x67\x8a\x70\x93\x78\x20\x3d\x20\x31\x32"
            "\x93\x78");
}

// Typed texts go to the file in Shift-JIS in both editions and never block it: what code page
// 932 cannot hold (an emoji, a micro sign) or what is not UTF-8 becomes "?".
TEST(ExchangeHeader, BoxTextsInShiftJisWithQuestionMarks) {
  const struct {
    const char* Typed;
    const char* Written;
  } cases[] = {{"12.5", "12.5"},
               {"\xEF\xBC\x91\xEF\xBC\x92", "\x82\x50\x82\x51"},  // full-width "１２"
               {"2\xC2\xB5", "2?"},                               // "2µ"
               {"\xF0\x9F\x98\x80 1", "? 1"},                     // an emoji
               {"\xB5", "?"}};                                    // not UTF-8
  for (const auto& c : cases)
    EXPECT_EQ(ShiftJisForFile(c.Typed), c.Written) << c.Typed;
}

TEST_F(ExchangeFileTest, LayoutOf310CrlfLines) {
  double sum = 0.0, peak = 0.0;
  const GridArray n = SampleSpectrum(sum, peak);
  const ExchangeHeader header =
      BuildExchangeHeader(editions::EnglishTexts().Header, StartUp(), FilterSet{});
  const std::optional<Failure> failure = WriteExchangeFile(kExchangeFile, header, n, sum, peak);
  ASSERT_FALSE(failure) << Message(*failure);
  const std::string text = ReadFile(kExchangeFile);
  ASSERT_EQ(text.substr(text.size() - 2), "\r\n");
  const std::vector<std::string> lines = CrlfLines(text);
  ASSERT_EQ(static_cast<int>(lines.size()), kExchangeLines);
  for (const std::string& line : lines)
    EXPECT_EQ(line.find('\n'), std::string::npos);
  for (int i = 1; i <= kBinCount; ++i)
    ASSERT_EQ(lines[8 + i].size(), 15u) << i;
  EXPECT_EQ(lines[9], "0000.5  0.00000");
  EXPECT_EQ(lines[10].substr(0, 6), "0001.0");
  EXPECT_EQ(lines[208], "0100.0  0.00000");
  EXPECT_EQ(lines[308].substr(0, 6), "0150.0");
  EXPECT_EQ(lines[108], "0050.0  0.00750");
  EXPECT_EQ(lines[309], "10000000");  // peak 100 * 100 = 10000, times 1000

  // The printed values add up to 1 apart from rounding.
  double printed = 0.0;
  for (int i = 1; i <= kBinCount; ++i)
    printed += std::stod(lines[8 + i].substr(6));
  EXPECT_NEAR(printed, 1.0, 300 * 0.000005);

  // Writing again with the same inputs gives the same bytes.
  ASSERT_FALSE(WriteExchangeFile(kExchangeFile, header, n, sum, peak));
  EXPECT_EQ(ReadFile(kExchangeFile), text);
  EXPECT_FALSE(std::filesystem::exists(common::TemporaryPathFor(kExchangeFile)));
}

TEST_F(ExchangeFileTest, UnwritableFileLeavesTheOldOneAndNamesIt) {
  double sum = 0.0, peak = 0.0;
  const GridArray n = SampleSpectrum(sum, peak);
  const ExchangeHeader header =
      BuildExchangeHeader(editions::EnglishTexts().Header, StartUp(), FilterSet{});
  // The temporary file cannot be created: a directory blocks its name, and stays.
  const std::string temporary = common::TemporaryPathFor(kExchangeFile);
  WriteFile(kExchangeFile, "previous");
  std::filesystem::create_directory(temporary);
  std::optional<Failure> failure = WriteExchangeFile(kExchangeFile, header, n, sum, peak);
  ASSERT_TRUE(failure);
  EXPECT_EQ(Message(*failure), "cannot create 'B_FLUEN.dat': Is a directory");
  EXPECT_EQ(ReadFile(kExchangeFile), "previous");
  EXPECT_TRUE(std::filesystem::is_directory(temporary));
  std::filesystem::remove(temporary);

  // The target cannot be replaced (it is a directory): the temporary file is cleaned up.
  std::filesystem::create_directory("sub");
  std::filesystem::create_directory("sub/B_FLUEN.dat");
  failure = WriteExchangeFile("sub/B_FLUEN.dat", header, n, sum, peak);
  ASSERT_TRUE(failure);
  EXPECT_EQ(Message(*failure), "cannot replace 'sub/B_FLUEN.dat': Is a directory");
  EXPECT_FALSE(std::filesystem::exists(common::TemporaryPathFor("sub/B_FLUEN.dat")));
}

}  // namespace
}  // namespace engine::testing
