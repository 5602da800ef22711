// UTF-8 and Shift-JIS (code page 932): the conversions, the check of UTF-8 and the display
// helper for texts of unknown encoding.
#include "common/text_encoding.h"

#include <gtest/gtest.h>

namespace common {
namespace {

// " 三相12ピーク" (the Japanese edition's rectification text) in both encodings.
constexpr std::string_view kThreePhaseUtf8 = " 三相12ピーク";
constexpr std::string_view kThreePhaseShiftJis =
    "\x20\x8e\x4f\x91\x8a\x31\x32\x83\x73\x81\x5b\x83\x4e";
constexpr std::string_view kEmoji = "\xF0\x9F\x98\x80";  // U+1F600, not in code page 932

TEST(TextEncodingTest, Utf8ToShiftJis) {
  struct Case {
    std::string utf8;
    Unencodable unencodable;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {" Tube voltage = 100 kV", Unencodable::kFail, " Tube voltage = 100 kV"},
      {std::string(kThreePhaseUtf8), Unencodable::kFail, std::string(kThreePhaseShiftJis)},
      {"", Unencodable::kFail, ""},
      {"a" + std::string(kEmoji) + "b", Unencodable::kFail, std::nullopt},
      {"a" + std::string(kEmoji) + "b", Unencodable::kQuestionMark, "a?b"},
      // Bytes that are not UTF-8 at all: a stray continuation byte and a cut-off character.
      {"a\x80z", Unencodable::kFail, std::nullopt},
      {"a\x80z", Unencodable::kQuestionMark, "a?z"},
      {"\xE4\xB8", Unencodable::kQuestionMark, "??"},
      {"定" + std::string(kEmoji) + "電圧", Unencodable::kQuestionMark,
       "\x92\xe8?\x93\x64\x88\xb3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(Utf8ToShiftJis(c.utf8, c.unencodable), c.expected);
  }
  // Longer than any internal buffer: the whole text arrives.
  std::string many;
  for (int i = 0; i < 500; ++i)
    many += kThreePhaseUtf8;
  const auto encoded = Utf8ToShiftJis(many, Unencodable::kFail);
  ASSERT_TRUE(encoded.has_value());
  EXPECT_EQ(encoded->size(), 500 * kThreePhaseShiftJis.size());
  EXPECT_EQ(ShiftJisToUtf8(*encoded), many);
}

TEST(TextEncodingTest, ShiftJisToUtf8) {
  EXPECT_EQ(ShiftJisToUtf8(kThreePhaseShiftJis), std::string(kThreePhaseUtf8));
  EXPECT_EQ(ShiftJisToUtf8("ASCII only"), "ASCII only");
  EXPECT_EQ(ShiftJisToUtf8("\x20\x8e"), std::nullopt);  // a lead byte without its second byte
  EXPECT_EQ(ShiftJisToUtf8("\x82\x20"), std::nullopt);  // a lead byte with an invalid second
}

TEST(TextEncodingTest, IsValidUtf8) {
  struct Case {
    std::string_view bytes;
    bool valid;
  };
  const Case cases[] = {
      {"", true},
      {"plain", true},
      {kThreePhaseUtf8, true},
      {kEmoji, true},
      {"\xC2\x80", true},           // U+0080, the first two-byte character
      {"\xF4\x8F\xBF\xBF", true},   // U+10FFFF, the last code point
      {"\xC0\xAF", false},          // "/" written overlong
      {"\xE0\x80\xAF", false},      // "/" written overlong in three bytes
      {"\xED\xA0\x80", false},      // a surrogate
      {"\xF4\x90\x80\x80", false},  // above U+10FFFF
      {"\xE4\xB8", false},          // cut off
      {"\x80", false},              // a continuation byte alone
      {"\xFF", false},
      {kThreePhaseShiftJis, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << testing::PrintToString(std::string(c.bytes));
}

TEST(TextEncodingTest, DecodeForDisplay) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string shown;
  };
  const std::string threePhase(kThreePhaseShiftJis);
  const Case cases[] = {
      {"UTF-8 as it is", std::string(kThreePhaseUtf8), std::string(kThreePhaseUtf8)},
      {"Shift-JIS decoded", threePhase, std::string(kThreePhaseUtf8)},
      // A header cut after a lead byte: the rest decoded, the cut character replaced.
      {"Shift-JIS cut inside a character", threePhase.substr(0, 12), " 三相12ピー\uFFFD"},
      {"neither",
       "a\xFF\xFF"
       "b",
       "a\uFFFD\uFFFDb"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DecodeForDisplay(c.bytes), c.shown) << c.name;
}

}  // namespace
}  // namespace common
