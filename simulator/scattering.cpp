#include "scattering.h"

namespace phantomrun {

std::array<ArcEntry, ArcCells + 1> makeArcTable() {
  std::array<ArcEntry, ArcCells + 1> table{};
  for (int32_t k = 0; k <= ArcCells; ++k) {
    // The angle whose pseudo-angle is p: tan beta = p / (1 - |p|), up to +-pi/2 at p = +-1.
    const double p = -1.0 + 2.0 * k / ArcCells;
    table[k].angle = std::atan2(p, 1.0 - std::abs(p));
    table[k].cos = std::cos(table[k].angle);
    table[k].sin = std::sin(table[k].angle);
  }
  return table;
}

void fillScatterData(ScatterData& data, const ScatterTable& table) {
  data.x = table.x;
  data.scatterFunction = table.scatterFunction;
  data.cumulative = table.cumulative;
  data.scatterMax = table.scatterMax;
  data.cumulativeTop = table.cumulativeTop;
  for (int32_t i = 2; i <= ScatterRows; ++i) {
    data.xStep[i] = static_cast<double>(table.x[i]) - table.x[i - 1];
    data.cumulativeStep[i] = static_cast<double>(table.cumulative[i]) - table.cumulative[i - 1];
    data.scatterSlope[i] =
        (static_cast<double>(table.scatterFunction[i]) - table.scatterFunction[i - 1]) /
        (static_cast<double>(table.x[i]) - table.x[i - 1]);
  }
  for (int32_t k = 0; k < GeneratorModulus; ++k) {
    azimuth(uniformOfEntry(k), data.azimuth[k][0], data.azimuth[k][1]);
  }
  data.xBrackets.fill(data.x.data(), ScatterRows, 64.0);
  data.cumulativeBrackets.fill(data.cumulative.data(), ScatterRows, 1024.0);
}

}  // namespace phantomrun
