// Water.xfs: an accepted table has increasing x reaching beyond 10 per Angstrom, a positive last
// scattering function and a cumulative table that rises from 0 to exactly 1.
#include <cmath>

#include "loader_fuzz.h"

namespace {

using namespace phantomrun;

void check(const ScatterTable& t) {
  for (int i = 1; i <= ScatterRows; ++i) {
    FUZZ_CHECK(std::isfinite(t.x[i]) && std::isfinite(t.formFactor[i]) &&
               std::isfinite(t.scatterFunction[i]));
    FUZZ_CHECK(std::isfinite(t.cumulative[i]) && t.cumulative[i] >= 0.0f &&
               t.cumulative[i] <= 1.0f);
    if (i > 1) {
      FUZZ_CHECK(t.x[i] > t.x[i - 1]);
      FUZZ_CHECK(t.cumulative[i] >= t.cumulative[i - 1]);
    }
  }
  FUZZ_CHECK(t.x[1] >= 0.0f && t.x[ScatterRows] > ScatterFunctionLimit);
  FUZZ_CHECK(t.scatterMax == t.scatterFunction[ScatterRows] && t.scatterMax > 0.0f);
  FUZZ_CHECK(t.cumulative[1] == 0.0f && t.cumulativeTop == 1.0f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz::fuzzLoader("Water.xfs", data, size, parseScatterTable, check);
}
