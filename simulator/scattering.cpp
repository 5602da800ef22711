#include "scattering.h"

#include <numbers>

namespace phantomrun {

std::array<ArcEntry, ArcCells> makeArcTable() {
  std::array<ArcEntry, ArcCells> table{};
  for (int32_t k = 0; k < ArcCells; ++k) {
    // Cell k holds cosK from c_k = -1 + k / 256 to c_k + 1 / 256, all on one side of 0, and
    // angles acos(cosK) between acos of its ends; beta is that angle less pi where cosK < 0.
    const double low = -1.0 + k / ArcCellsPerUnit;
    const double middle = 0.5 * (std::acos(low) + std::acos(low + 1.0 / ArcCellsPerUnit));
    table[k].angle = low < 0.0 ? middle - std::numbers::pi : middle;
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
