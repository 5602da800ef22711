// Text in the two encodings the tool set meets: UTF-8, in which every text is kept, and
// Shift-JIS (code page 932), in which the Japanese edition writes the header of B_FLUEN.dat
// and a Japanese console expects its lines. The conversions use the C library's converter
// ("CP932"); a system without it converts nothing.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace common {

// What to do with a character that code page 932 has no code for (an emoji, say).
enum class Unencodable {
  kFail,         // the conversion fails
  kQuestionMark  // the character becomes "?"
};

// UTF-8 text in Shift-JIS. Nothing when the converter is missing, or (with kFail) when the
// text is not valid UTF-8 or holds a character code page 932 cannot hold; with kQuestionMark a
// byte that is not valid UTF-8 also becomes "?".
std::optional<std::string> Utf8ToShiftJis(std::string_view utf8, Unencodable unencodable);

// Shift-JIS bytes as UTF-8; nothing when the bytes are not valid code page 932 (a lead byte
// without its second byte, for example) or the converter is missing.
std::optional<std::string> ShiftJisToUtf8(std::string_view shiftJis);

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates, nothing above
// U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

// Bytes of unknown encoding made fit to show: as they are when they are valid UTF-8, else
// decoded as Shift-JIS (a two-byte character cut off at the end, as the 30-byte cut of a
// spectrum header can leave it, shown as U+FFFD), else with U+FFFD in place of every byte that
// breaks UTF-8.
std::string DecodeForDisplay(std::string_view bytes);

}  // namespace common
