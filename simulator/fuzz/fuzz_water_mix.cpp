// Water.mix: an accepted table keeps its row count and order, and once it has passed the check
// against a spectrum that reaches 150 keV, the transport's interpolation gives finite,
// positive coefficients and probabilities between 0 and 1 at every tracked energy.
#include <cmath>
#include <memory>

#include "loader_fuzz.h"
#include "transport.h"

namespace {

using namespace phantomrun;

// A spectrum with photons in every bin: the highest energy is 150 keV.
SpectrumTable fullSpectrum() {
  SpectrumTable spectrum;
  for (int i = 1; i <= SpectrumBins; ++i)
    spectrum.weight[i] = 1.0f / SpectrumBins;
  spectrum.binLimit = SpectrumBins + 1;
  return spectrum;
}

void check(const MaterialTable& m) {
  FUZZ_CHECK(m.name.size() == TextWidth);
  FUZZ_CHECK(std::isfinite(m.density) && m.density > 0.0f);
  FUZZ_CHECK(m.rowCount >= 2 && m.rowCount <= MaxMaterialRows);
  FUZZ_CHECK(m.firstRowLine >= 4);
  for (int i = 1; i <= m.rowCount; ++i) {
    FUZZ_CHECK(std::isfinite(m.energy[i]) && std::isfinite(m.coherent[i]) &&
               std::isfinite(m.incoherent[i]) && std::isfinite(m.photoelectric[i]));
    if (i > 1)
      FUZZ_CHECK(m.energy[i] >= m.energy[i - 1]);
  }
  static const SpectrumTable spectrum = fullSpectrum();
  try {
    checkMaterialCoversSpectrum(m, spectrum, "Water.mix");
  } catch (const InputError& error) {
    FUZZ_CHECK(error.file == "Water.mix" && error.line >= m.firstRowLine);
    return;
  }
  auto data = std::make_unique<AttenuationData>();
  fillAttenuationData(*data, m);
  // Every bin energy from the cut-off up, and energies between them as scattered photons have.
  for (float e = LowEnergyCutOff; e <= 150.0f; e += 0.25f) {
    const Attenuation a = attenuationAt(*data, e);
    FUZZ_CHECK(std::isfinite(a.muTotDensity) && a.muTotDensity > 0.0);
    FUZZ_CHECK(a.pPe >= 0.0f && a.pPe <= a.pPeCoh && a.pPeCoh <= 1.0f);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The described run's Water.mix, with its row limit.
  const auto parse = [](const std::string& fileName, std::string_view text) {
    return parseMaterialTable(fileName, text);
  };
  return fuzz::fuzzLoader("Water.mix", data, size, parse, check);
}
