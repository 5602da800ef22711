// phantomrun result files as phantomview reads them, from texts as they stand: short inputs
// that exercise the header, the run parameter lines and the first tally lines, the cheap part of
// the layout. The whole layout is the subject of fuzz_result_edit.
#include "result_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  phantomview::fuzz::check(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
