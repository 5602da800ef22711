// Mus-KV.dat: any bytes either load 300 rows of finite coefficients or are refused with a
// failure naming the file.
#include <cmath>
#include <cstdint>
#include <string_view>

#include "engine/attenuation_table.h"
#include "testing/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const engine::Outcome<engine::Coefficients> table =
      engine::ParseAttenuationTable(text, engine::kAttenuationTableFile);
  if (table) {
    const engine::Coefficients& t = table.Value();
    for (const engine::GridArray* column : {&t.Tungsten, &t.Aluminum, &t.Copper, &t.AirEnergy}) {
      FUZZ_CHECK((*column)[0] == 0.0);
      for (int i = 1; i <= engine::kBinCount; ++i)
        FUZZ_CHECK(std::isfinite((*column)[i]));
    }
  } else {
    FUZZ_CHECK(table.Problem().File == engine::kAttenuationTableFile);
  }
  return 0;
}
