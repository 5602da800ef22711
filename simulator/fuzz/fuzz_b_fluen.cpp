// B_FLUEN.dat: an accepted spectrum keeps nine 30-byte headers, normalised weights from 0 to 1
// that add up to 1, and a bin limit one past its last non-zero bin.
#include <cmath>

#include "loader_fuzz.h"

namespace {

using namespace phantomrun;

void check(const SpectrumTable& t) {
  for (int h = 1; h <= 9; ++h)
    FUZZ_CHECK(t.header[h].size() == TextWidth);
  FUZZ_CHECK(t.binLimit >= 2 && t.binLimit <= SpectrumBins + 1);
  double sum = 0.0;
  for (int i = 1; i <= SpectrumBins; ++i) {
    FUZZ_CHECK(std::isfinite(t.weight[i]) && t.weight[i] >= 0.0f && t.weight[i] <= 1.0f);
    sum += t.weight[i];
  }
  // Single-precision sums of 300 terms, each rounded: 1 within a few hundred float steps.
  FUZZ_CHECK(std::fabs(sum - 1.0) < 1e-4);
  FUZZ_CHECK(t.weight[t.binLimit - 1] > 0.0f && t.weight[t.binLimit] == 0.0f);
  FUZZ_CHECK(t.weight[SpectrumBins + 1] == 0.0f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz::fuzzLoader("B_FLUEN.dat", data, size, parseSpectrumTable, check);
}
