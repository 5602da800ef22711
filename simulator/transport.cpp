#include "transport.h"

#include <algorithm>

namespace phantomrun {

void fillAttenuationData(AttenuationData& data, const MaterialTable& material) {
  data.density = material.density;
  data.rowCount = material.rowCount;
  // The described run's material has at most MaxMaterialRows rows.
  std::copy_n(material.energy.begin(), data.energy.size(), data.energy.begin());
  for (int32_t i = 1; i <= material.rowCount; ++i) {
    data.lnEnergy[i] = std::log(static_cast<double>(material.energy[i]));
    data.lnCoherent[i] = std::log(static_cast<double>(material.coherent[i]));
    data.lnIncoherent[i] = std::log(static_cast<double>(material.incoherent[i]));
    data.lnPhotoelectric[i] = std::log(static_cast<double>(material.photoelectric[i]));
  }
  data.brackets.fill(data.energy.data(), data.rowCount, 8.0);
  for (int32_t k = 0; k < GeneratorModulus; ++k) {
    // Entry 0 gives R = 0, which the free-path draw never uses; its value is a harmless +inf.
    data.negLogUniform[k] = -std::log(static_cast<double>(uniformOfEntry(k)));
  }
}

std::unique_ptr<TransportTables> makeTransportTables(const InputData& input) {
  auto tables = std::make_unique<TransportTables>();
  tables->geometry = setUpGeometry(input.parameters);
  fillSourceTables(tables->source, tables->geometry, input.lead);
  fillAttenuationData(tables->attenuation, input.material);
  fillScatterData(tables->scatter, input.scatter);
  return tables;
}

}  // namespace phantomrun
