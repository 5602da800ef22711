// Mus-KV.dat: any bytes either load 300 rows of finite coefficients or are refused with a
// message naming the file, leaving the table loaded before untouched.
#include <cmath>
#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/attenuation_table.h"
#include "tools/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto state = std::make_unique<engine::SharedState>();
  // A table loaded before: a refused file must leave it as it was.
  constexpr double kEarlier = -7.0;
  state->MuTungsten[1] = state->MuAluminum[1] = state->MuCopper[1] = state->MuAirEnergy[1] =
      kEarlier;
  std::string error;
  if (engine::ParseAttenuationTable(text, engine::kAttenuationTableFile, *state, error)) {
    for (const engine::GridArray* column :
         {&state->MuTungsten, &state->MuAluminum, &state->MuCopper, &state->MuAirEnergy}) {
      FUZZ_CHECK((*column)[0] == 0.0);
      for (int i = 1; i <= engine::kBinCount; ++i)
        FUZZ_CHECK(std::isfinite((*column)[i]));
    }
  } else {
    FUZZ_CHECK(error.rfind("Mus-KV.dat", 0) == 0 && error.size() > 12);
    FUZZ_CHECK(state->MuTungsten[1] == kEarlier && state->MuAluminum[1] == kEarlier &&
               state->MuCopper[1] == kEarlier && state->MuAirEnergy[1] == kEarlier);
  }
  return 0;
}
