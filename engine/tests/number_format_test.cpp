// The number patterns of the displays and files, and number-to-text.
#include "engine/number_format.h"

#include <gtest/gtest.h>

#include "common/exchange_layout.h"
#include "engine/tests/decimal_comma_locale.h"

namespace engine {
namespace {

// The exchange-file patterns come from the shared column layout, so these cases check the same
// pattern texts that the files are written with.
constexpr std::string_view kPatternExchangeEnergy = common::exchange_layout::kEnergyColumns.Pattern;
constexpr std::string_view kPatternExchangeValue = common::exchange_layout::kValueColumns.Pattern;

// The cases pin the rules: the energy pattern pads with zeros (0.5 gives "0000.5"), the value
// pattern pads with blanks, the fifth decimal rounds (0.012346 gives "0.01235"), -0.0001 rounds to
// "0.000" with no minus sign, "#.00" drops the leading zero, and "##0.0" grows past its width for
// 1234.5.
TEST(FormatNumber, PatternsInUse) {
  const struct {
    double value;
    std::string_view pattern;
    const char* text;
  } cases[] = {
      {0.5, kPatternExchangeEnergy, "0000.5"},
      {1.0, kPatternExchangeEnergy, "0001.0"},
      {150.0, kPatternExchangeEnergy, "0150.0"},
      {0.0, kPatternExchangeValue, "  0.00000"},
      {0.012344, kPatternExchangeValue, "  0.01234"},
      {0.012346, kPatternExchangeValue, "  0.01235"},
      {1.0, kPatternExchangeValue, "  1.00000"},
      {2.3456, kPatternHvl, "2.346"},
      {0.05, kPatternHvl, "0.050"},
      {12.3456, kPatternHvl, "12.346"},
      {123.4, kPatternHvl, "123.400"},
      {-0.12, kPatternMatchedFiltration, "-0.120"},
      {3.55, kPatternMatchedFiltration, "3.550"},
      {-0.0001, kPatternMatchedFiltration, "0.000"},
      {0.0, kPatternMatchedFiltration, "0.000"},
      {0.5, kPatternCursorEnergy, "0.5"},
      {99.5, kPatternCursorEnergy, "99.5"},
      {150.0, kPatternCursorEnergy, "150.0"},
      {0.98765, kPatternCursorValue, "0.988"},
      {1.0, kPatternCursorValue, "1.000"},
      {1234.5, "##0.0", "1234.5"},
      {0.25, "#.00", ".25"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatNumber(c.value, c.pattern), c.text) << c.value << " with '" << c.pattern << "'";
  }
}

// The restorer is made before the locale is switched, so the numeric locale comes back even when
// the test skips.
TEST(FormatNumber, DecimalPointIsAFullStopWhateverTheLocale) {
  testing::RestoreNumericLocale restore;
  if (!testing::UseDecimalCommaLocale())
    GTEST_SKIP() << "no locale with a decimal comma can be made here";
  EXPECT_EQ(FormatNumber(0.012344, kPatternExchangeValue), "  0.01234");
  EXPECT_EQ(FormatNumber(-0.12, kPatternMatchedFiltration), "-0.120");
  EXPECT_EQ(NumberToText(12.5), "12.5");
}

// 10 * (0.2 * 0.1) is not exactly 0.2 in binary, and fifteen significant digits round it back to
// "0.2". Negative zero prints as "0", and 1e-7 and 1.5e20 come out in plain decimal with no
// exponent.
TEST(NumberToText, FifteenSignificantDigitsInPlainDecimal) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {12.0, "12"},
      {12.5, "12.5"},
      {0.0, "0"},
      {-0.0, "0"},
      {10 * (0.2 * 0.1), "0.2"},  // a thickness typed as 0.2 mm, stored in cm, shown in mm
      {100.0, "100"},
      {-3.25, "-3.25"},
      {1.0 / 3.0, "0.333333333333333"},
      {2.0 / 3.0, "0.666666666666667"},
      {1e-7, "0.0000001"},
      {1.5e20, "150000000000000000000"},
      {123456789.012345678, "123456789.012346"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NumberToText(c.value), c.text) << c.value;
  }
}

}  // namespace
}  // namespace engine
