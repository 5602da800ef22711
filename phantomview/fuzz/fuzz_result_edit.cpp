// phantomrun result files as phantomview reads them, as edits of a complete, valid result file,
// so that short inputs reach every line of the 2214-line layout and the accepted path: bytes 0-2
// give the position, byte 3 the number of bytes removed there, the rest is inserted. Each run
// parses about 1 MB, so this target runs far fewer inputs per second than the others.
#include "result_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace phantomview;
  // The unedited text must itself be accepted, or the edits would explore nothing.
  static const std::string valid = [] {
    std::string text = fuzz::validResultText();
    parseResultText(text);
    return text;
  }();
  if (size < 4)
    return 0;
  std::string text = valid;
  const std::size_t position =
      ((std::size_t{data[0]} << 16) | (std::size_t{data[1]} << 8) | data[2]) % (text.size() + 1);
  text.erase(position, data[3]);
  text.insert(position, reinterpret_cast<const char*>(data) + 4, size - 4);
  fuzz::check(text);
  return 0;
}
