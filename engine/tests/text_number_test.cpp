// Reading numbers from box texts and data items.
#include "engine/text_number.h"

#include "engine/tests/decimal_comma_locale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

namespace engine {
namespace {

// Reading stops at the first character that cannot continue the number: "1e" and "1e+" read as 1
// because an exponent needs a digit, "1,5" reads as 1, and "--1" reads as 0 because only one sign
// is allowed. A lone "." has no digit, so it gives 0.
TEST(TextToNumber, ReadsTheNumberAtTheStart) {
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"100", 100.0},   {"  120", 120.0},  {"\t7", 7.0},     {"2.5", 2.5},
      {"-0.12", -0.12}, {"+3", 3.0},       {".5", 0.5},      {"5.", 5.0},
      {"1.5E2", 150.0}, {"1.5e-2", 0.015}, {"2E+1", 20.0},   {"12abc", 12.0},
      {"1e", 1.0},      {"1e+", 1.0},      {"1 00", 1.0},    {"1,5", 1.0},
      {"abc", 0.0},     {"", 0.0},         {"-", 0.0},       {".", 0.0},
      {"  ", 0.0},      {"--1", 0.0},      {"150.5", 150.5}, {"0.000970158", 0.000970158},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TextToNumber(c.text), c.value) << "'" << c.text << "'";
  }
  // Overflow is not an error here: the conversion gives plus or minus infinity, which callers must
  // check.
  EXPECT_EQ(TextToNumber("1e999"), HUGE_VAL);
  EXPECT_EQ(TextToNumber("-1e999"), -HUGE_VAL);
}

// Under a decimal-comma locale the comma still ends the number, so "2,5" reads as 2.
TEST(TextToNumber, DecimalPointIsAFullStopWhateverTheLocale) {
  testing::RestoreNumericLocale restore;
  if (!testing::UseDecimalCommaLocale())
    GTEST_SKIP() << "no locale with a decimal comma can be made here";
  EXPECT_EQ(TextToNumber("2.5"), 2.5);
  EXPECT_EQ(TextToNumber("2,5"), 2.0);
  double value = 0.0;
  EXPECT_TRUE(ParseDataNumber("1.250E-01", value));
  EXPECT_EQ(value, 0.125);
}

// Unlike TextToNumber, blanks are not skipped (" 1" fails), "nan" and "inf" fail because they have
// no mantissa digit, and `value` is written only on success.
TEST(ParseDataNumber, AcceptsOnlyWholeFiniteNumbers) {
  double value = -1.0;
  EXPECT_TRUE(ParseDataNumber("-2.5E+01", value));
  EXPECT_EQ(value, -25.0);
  for (const char* bad : {"", "abc", "1.5x", "1e999", "nan", "inf", " 1", "1,"}) {
    EXPECT_FALSE(ParseDataNumber(bad, value)) << "'" << bad << "'";
  }
}

}  // namespace
}  // namespace engine
