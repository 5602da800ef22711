#include "common/text_encoding.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>

namespace common {

namespace {

// The code page of the Japanese edition's files, by the C library converter's name.
constexpr const char* kShiftJisName = "CP932";
// U+FFFD REPLACEMENT CHARACTER in UTF-8.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the well-formed UTF-8 sequence at the start of `bytes`, or 0 when there is none.
std::size_t Utf8SequenceLength(std::string_view bytes) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
  const auto continuation = [&](std::size_t i) {
    return i < bytes.size() && (byte(i) & 0xC0) == 0x80;
  };
  const std::uint8_t lead = byte(0);
  if (lead < 0x80)
    return 1;
  // Lead bytes and the range of the second byte that excludes overlong forms, the surrogates
  // U+D800..U+DFFF and code points above U+10FFFF.
  std::size_t length = 0;
  std::uint8_t low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0)
      low = 0xA0;
    if (lead == 0xED)
      high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0)
      low = 0x90;
    if (lead == 0xF4)
      high = 0x8F;
  } else {
    return 0;
  }
  if (bytes.size() < 2 || byte(1) < low || byte(1) > high)
    return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (!continuation(i))
      return 0;
  }
  return length;
}

// One converter for the length of a conversion.
struct Converter {
  iconv_t handle;
  Converter(const char* to, const char* from) : handle(iconv_open(to, from)) {}
  ~Converter() {
    if (Valid())
      iconv_close(handle);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool Valid() const { return handle != reinterpret_cast<iconv_t>(-1); }
};

enum class Stop {
  kDone,      // all converted
  kBadInput,  // a sequence that is invalid, or has no code in the target encoding
  kCutOff     // the input ends inside a character
};

// Converts as much of `in` as it can, appending to `out`; stops at the end or at the first
// sequence the converter refuses, leaving `in` there.
Stop ConvertPart(Converter& converter, std::string_view& in, std::string& out) {
  char* inPointer = const_cast<char*>(in.data());
  std::size_t inLeft = in.size();
  char buffer[256];
  for (;;) {
    char* outPointer = buffer;
    std::size_t outLeft = sizeof buffer;
    const std::size_t result = iconv(converter.handle, &inPointer, &inLeft, &outPointer, &outLeft);
    const int error = errno;
    out.append(buffer, sizeof buffer - outLeft);
    in = std::string_view(inPointer, inLeft);
    if (result != static_cast<std::size_t>(-1))
      return Stop::kDone;
    if (error == EINVAL)
      return Stop::kCutOff;
    if (error != E2BIG)
      return Stop::kBadInput;
  }
}

}  // namespace

std::optional<std::string> Utf8ToShiftJis(std::string_view utf8, Unencodable unencodable) {
  Converter converter(kShiftJisName, "UTF-8");
  if (!converter.Valid())
    return std::nullopt;
  std::string out;
  out.reserve(utf8.size());  // Shift-JIS never needs more bytes than UTF-8
  std::string_view rest = utf8;
  while (ConvertPart(converter, rest, out) != Stop::kDone) {
    if (unencodable == Unencodable::kFail)
      return std::nullopt;
    out += '?';
    const std::size_t length = Utf8SequenceLength(rest);
    rest.remove_prefix(length == 0 ? 1 : length);
  }
  return out;
}

std::optional<std::string> ShiftJisToUtf8(std::string_view shiftJis) {
  Converter converter("UTF-8", kShiftJisName);
  if (!converter.Valid())
    return std::nullopt;
  std::string out;
  out.reserve(shiftJis.size() * 3 / 2 + 1);
  std::string_view rest = shiftJis;
  if (ConvertPart(converter, rest, out) != Stop::kDone)
    return std::nullopt;
  return out;
}

bool IsValidUtf8(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t length = Utf8SequenceLength(bytes);
    if (length == 0)
      return false;
    bytes.remove_prefix(length);
  }
  return true;
}

std::string DecodeForDisplay(std::string_view bytes) {
  if (IsValidUtf8(bytes))
    return std::string(bytes);
  // Shift-JIS, where a text cut after a fixed number of bytes (the 30 bytes of a spectrum
  // header) may end in the first byte of a two-byte character: that byte is shown as U+FFFD.
  Converter converter("UTF-8", kShiftJisName);
  if (converter.Valid()) {
    std::string decoded;
    std::string_view rest = bytes;
    const Stop stop = ConvertPart(converter, rest, decoded);
    if (stop == Stop::kDone)
      return decoded;
    if (stop == Stop::kCutOff)
      return decoded + std::string(kReplacement);
  }
  std::string out;
  while (!bytes.empty()) {
    const std::size_t length = Utf8SequenceLength(bytes);
    if (length == 0) {
      out += kReplacement;
      bytes.remove_prefix(1);
    } else {
      out += bytes.substr(0, length);
      bytes.remove_prefix(length);
    }
  }
  return out;
}

}  // namespace common
