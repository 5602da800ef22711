// Phantom.dat: accepted run parameters are finite and not negative, the FFD lies beyond the
// phantom, the histories are positive and the result file name has no trailing blank.
#include <cmath>

#include "loader_fuzz.h"

namespace {

using namespace phantomrun;

void check(const RunParameters& p) {
  for (float value : {p.leadThickness, p.phantomThickness, p.fieldSize, p.ffd, p.histories})
    FUZZ_CHECK(std::isfinite(value) && value >= 0.0f);
  FUZZ_CHECK(p.ffd > p.phantomThickness && p.histories > 0.0f);
  FUZZ_CHECK(p.resultFileName.size() <= static_cast<std::size_t>(TextWidth));
  FUZZ_CHECK(p.resultFileName.empty() || p.resultFileName.back() != ' ');
  FUZZ_CHECK(p.historiesLine >= 5);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz::fuzzLoader("Phantom.dat", data, size, parseRunParameters, check);
}
