// TextToNumber and the data files' item conversion against the standard library's own
// conversion of the same number: never NaN, 0 for a text without a number, and the correctly
// rounded value of the longest number at the start otherwise.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/text_number.h"
#include "testing/fuzz_check.h"

namespace {

bool SameNumber(double a, double b) {
  return a == b && std::signbit(a) == std::signbit(b);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const double value = engine::TextToNumber(text);
  FUZZ_CHECK(!std::isnan(value));

  std::size_t start = 0;
  while (start < text.size() && (text[start] == ' ' || text[start] == '\t'))
    ++start;
  const std::string_view rest = text.substr(start);
  const std::size_t length = engine::NumberPrefixLength(rest);
  FUZZ_CHECK(length <= rest.size());
  if (length == 0) {
    FUZZ_CHECK(SameNumber(value, 0.0));
  } else {
    // What follows the number does not change it.
    FUZZ_CHECK(SameNumber(engine::TextToNumber(std::string(rest.substr(0, length)) + "x"), value));
    // Independent conversion: from_chars takes no '+' and reads "." whatever the locale.
    std::string_view number = rest.substr(0, length);
    const bool negative = number[0] == '-';
    if (number[0] == '+' || number[0] == '-')
      number.remove_prefix(1);
    double expected = 0.0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), expected,
                                        std::chars_format::general);
    if (result.ec == std::errc()) {
      FUZZ_CHECK(result.ptr == number.data() + number.size());
      FUZZ_CHECK(SameNumber(value, negative ? -expected : expected));
    } else {
      // Out of range: an overflow gives infinity, an underflow zero.
      FUZZ_CHECK(std::isinf(value) || value == 0.0 || std::fpclassify(value) == FP_SUBNORMAL);
    }
  }

  double item = 0.0;
  if (engine::ParseDataNumber(text, item)) {
    FUZZ_CHECK(std::isfinite(item));
    FUZZ_CHECK(!text.empty() && engine::NumberPrefixLength(text) == text.size());
    FUZZ_CHECK(SameNumber(item, value));
  }
  return 0;
}
