// Material attenuation files (.mix, .ele) as the calculator reads them: any bytes either give a
// table that keeps the content rules and turns into a finite, non-negative optional filter, or
// are refused with a failure naming the file.
#include <cmath>
#include <cstdint>
#include <string_view>

#include "engine/material_file.h"
#include "testing/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string name = "Fuzz.mix";
  const engine::Outcome<engine::MaterialFile> read = engine::ParseMaterialFile(text, name);
  if (!read) {
    FUZZ_CHECK(read.Problem().File == name);
    return 0;
  }
  const engine::MaterialFile& material = read.Value();
  FUZZ_CHECK(std::isfinite(material.Density) && material.Density >= 0.0);
  FUZZ_CHECK(material.RowCount >= 2 && material.RowCount <= engine::kMaterialMaxRows);
  FUZZ_CHECK(material.Rows.size() == static_cast<std::size_t>(material.RowCount) + 1);
  FUZZ_CHECK(material.Rows[1].Energy <= 0.001);
  FUZZ_CHECK(material.Rows[material.RowCount].Energy > 0.150);
  for (int r = 1; r <= material.RowCount; ++r) {
    const engine::MaterialRow& row = material.Rows[r];
    FUZZ_CHECK(row.Energy > 0 && row.Coherent > 0 && row.Incoherent > 0 && row.Photoelectric > 0);
    FUZZ_CHECK(std::isfinite(row.Total) && row.Total > 0);
    if (r > 1)
      FUZZ_CHECK(row.Energy >= material.Rows[r - 1].Energy);
  }

  const engine::GridArray a = engine::OptionalFilterAttenuation(material);
  FUZZ_CHECK(a[0] == 0.0);
  for (int i = 1; i <= engine::kBinCount; ++i)
    FUZZ_CHECK(std::isfinite(a[i]) && a[i] >= 0.0);
  return 0;
}
