// Interpolation brackets cached on a fine grid. The transport looks up tables at values that
// change with every interaction (photon energy, momentum transfer, cumulative probability); the
// search for the smallest row i >= 2 with table[i] > value is answered from a grid cell whenever
// the whole cell falls into one bracket, and by the search itself otherwise, so the answer is
// always the search's.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace phantomrun {

// Smallest i in 2..last with table[i] > value, for a non-decreasing table[1..last] whose last
// entry exceeds the value.
inline int32_t upperRow(const float* table, int32_t last, float value) {
  return static_cast<int32_t>(std::upper_bound(table + 2, table + last + 1, value) - table);
}

// `Cells` cells of width 1 / cellsPerUnit from 0; cellsPerUnit is a power of two so that the
// cell of a value is exact.
template <int32_t Cells>
struct BracketCache {
  double cellsPerUnit = 1.0;
  std::array<int16_t, Cells> row{};  // the bracket's upper row, or 0 when the cell spans several

  void fill(const float* table, int32_t last, double perUnit) {
    cellsPerUnit = perUnit;
    for (int32_t c = 0; c < Cells; ++c) {
      const auto low = static_cast<float>(c / perUnit);
      const float high = std::nextafter(static_cast<float>((c + 1) / perUnit), 0.0f);
      const bool inside = table[last] > high;
      const int32_t first = upperRow(table, last, low);
      row[c] = inside && first == upperRow(table, last, high) ? static_cast<int16_t>(first) : 0;
    }
  }

  int32_t upper(const float* table, int32_t last, float value) const {
    const double scaled = static_cast<double>(value) * cellsPerUnit;
    if (scaled >= 0.0 && scaled < Cells) {
      const int32_t r = row[static_cast<int32_t>(scaled)];
      if (r != 0)
        return r;
    }
    return upperRow(table, last, value);
  }
};

}  // namespace phantomrun
