/*
 * Builds the samplers' form of water's scattering table: the table's arrays are copied, and then
 * the per-interval differences, the S slopes, the azimuth per generator entry and the bracket
 * caches are derived from them.
 */
#include "scattering.h"

namespace phantomrun {

void fillScatterData(ScatterData& data, const ScatterTable& table) {
  data.x = table.x;
  data.scatterFunction = table.scatterFunction;
  data.cumulative = table.cumulative;
  data.scatterMax = table.scatterMax;
  data.cumulativeTop = table.cumulativeTop;
  // Each entry i pairs row i with row i-1 for i from 2 to ScatterRows; entries 0 and 1 keep their
  // zero.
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
