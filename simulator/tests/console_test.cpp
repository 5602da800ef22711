/*
 * Tests the console's fixed-width number fields, its banner and closing lines in both encodings,
 * and the loop that asks for the result file name.
 */
#include "console.h"

#include <gtest/gtest.h>

#include <sstream>

namespace phantomrun {
namespace {

TEST(ConsoleTest, NumberFieldsOfTheTimeAndProgressLines) {
  // Clock fields are two columns wide, so 9 becomes " 9".
  EXPECT_EQ(timeLine(StartTimeLabel, {9, 5, 7, 0}), " Start time = 9: 5: 7");
  EXPECT_EQ(timeLine(FinishTimeLabel, {23, 59, 0, 99}), " Finish time =23:59: 0");
  EXPECT_EQ(progressLine(2, 201), " *   2 / 201");
  // A value too wide for its field fills the field with asterisks.
  EXPECT_EQ(integerField(1000, 3), "***");
}

TEST(ConsoleTest, JapaneseLinesInShiftJisTakeTheirByteCounts) {
  const auto banner = bannerLines(ConsoleEncoding::ShiftJis);
  const auto closing = closingLines(ConsoleEncoding::ShiftJis);
  ASSERT_EQ(banner.size(), 11u);
  ASSERT_EQ(closing.size(), 6u);
  // Shift-JIS takes two bytes per Japanese character, so these byte counts check the encoding as
  // well as the text.
  EXPECT_EQ(banner[3].size(), 42u);
  EXPECT_EQ(banner[4].size(), 50u);
  EXPECT_EQ(banner[9].size(), 49u);
  EXPECT_EQ(closing[1].size(), 36u);
  EXPECT_EQ(closing[4].size(), 36u);
  // "シ" is 0x83 0x56 in code page 932.
  EXPECT_EQ(banner[3].substr(12, 2), "\x83\x56");
  EXPECT_EQ(bannerLines(ConsoleEncoding::Utf8)[3], "            シミュレーションが終了するまで");
  EXPECT_EQ(banner[0], " ");
  EXPECT_EQ(banner[10], "         ---   Push Enter key to start   ---");
}

TEST(ConsoleTest, ResultNameIsAskedUntilNotBlankAndEndOfInputStops) {
  // Two blank answers come first, then a name whose trailing spaces are dropped.
  std::istringstream answers("\n   \nout.dat  \n");
  std::ostringstream shown;
  EXPECT_EQ(askResultFileName(answers, shown), "out.dat");
  // The message and prompt come before every read, the first one included.
  EXPECT_EQ(shown.str(),
            "File name missing or blank - please enter file name\nUNIT 1? "
            "File name missing or blank - please enter file name\nUNIT 1? "
            "File name missing or blank - please enter file name\nUNIT 1? ");
  std::istringstream ended("\n");
  // A blank line followed by end of input yields no name.
  EXPECT_EQ(askResultFileName(ended, shown), std::nullopt);
}

}  // namespace
}  // namespace phantomrun
