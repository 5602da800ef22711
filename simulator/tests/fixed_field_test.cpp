#include "fixed_field.h"

#include <gtest/gtest.h>

#include <optional>

namespace phantomrun {
namespace {

struct FixedCase {
  const char* line;
  int first, width, decimals;
  std::optional<float> expected;
};

TEST(FixedFieldTest, ReadsTheFieldsColumnsByTheRules) {
  const FixedCase cases[] = {
      {"  1.234", 1, 7, 3, 1.234f},            // explicit point
      {"1234", 1, 4, 3, 1.234f},               // implied decimals
      {"  1234.", 1, 7, 3, 1234.0f},           // a point overrides the implied decimals
      {" 12 34", 1, 6, 2, 12.34f},             // blanks inside the field are ignored
      {"1.5E-3", 1, 6, 5, 0.0015f},            // E exponent
      {"1.5d+2", 1, 6, 5, 150.0f},             // D exponent, either case
      {"1.5-3", 1, 5, 0, 0.0015f},             // bare-sign exponent
      {"15+2", 1, 4, 1, 150.0f},               // bare sign after implied decimals
      {"-2.5", 1, 4, 1, -2.5f},                // sign of the value
      {"      ", 1, 6, 3, 0.0f},               // all blank
      {"12", 5, 6, 3, 0.0f},                   // beyond the end of a short line
      {"9876543210", 3, 4, 1, 765.4f},         // only the field's columns count
      {"0050.0  0.01234", 7, 9, 5, 0.01234f},  // nearest single-precision value
      {"1.000E-03 1.372E+00", 10, 10, 3, 1.372f},
      {"1.2.3", 1, 5, 3, std::nullopt},
      {"abc", 1, 3, 0, std::nullopt},
      {"1.0E", 1, 4, 0, std::nullopt},
      {"1.0E+99", 1, 7, 0, std::nullopt},  // beyond single precision
      {"1.0E-99", 1, 7, 0, 0.0f},          // below it: the nearest float is 0
      {"  5-50", 1, 6, 0, 0.0f},
  };
  for (const FixedCase& c : cases) {
    EXPECT_EQ(readFixedField(c.line, c.first, c.width, c.decimals), c.expected)
        << "'" << c.line << "' columns " << c.first << "+" << c.width;
  }
}

TEST(FixedFieldTest, FreeValuesTakeTheFirstValueOfTheLine) {
  EXPECT_EQ(readFreeReal("  1.0E6  photons"), 1.0e6f);
  EXPECT_EQ(readFreeReal("2.5,3.5"), 2.5f);
  EXPECT_EQ(readFreeReal("1.0D2"), 100.0f);
  EXPECT_EQ(readFreeReal("\t7"), 7.0f);
  EXPECT_EQ(readFreeReal("1.0E-60"), 0.0f);
  EXPECT_EQ(readFreeReal("ten"), std::nullopt);
  EXPECT_EQ(readFreeReal(""), std::nullopt);
  EXPECT_EQ(readFreeInteger(" 18 rows"), 18);
  EXPECT_EQ(readFreeInteger("18.0"), std::nullopt);
  EXPECT_EQ(readFreeInteger("x"), std::nullopt);
  EXPECT_TRUE(isBlankLine(" \t "));
  EXPECT_FALSE(isBlankLine(" 1"));
}

TEST(FixedFieldTest, TextColumnsArePaddedOrCut) {
  EXPECT_EQ(textColumns("abc", 1, 5), "abc  ");
  EXPECT_EQ(textColumns("abcdefgh", 3, 4), "cdef");
  EXPECT_EQ(textColumns("", 1, 3), "   ");
}

}  // namespace
}  // namespace phantomrun
