// PbMus.dat: an accepted table holds 300 finite, non-negative attenuation coefficients.
#include <cmath>

#include "loader_fuzz.h"

namespace {

using namespace phantomrun;

void check(const LeadTable& t) {
  FUZZ_CHECK(t.lead[0] == 0.0f);
  for (int i = 1; i <= SpectrumBins; ++i)
    FUZZ_CHECK(std::isfinite(t.lead[i]) && t.lead[i] >= 0.0f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz::fuzzLoader("PbMus.dat", data, size, parseLeadTable, check);
}
