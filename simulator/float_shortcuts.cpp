#include "float_shortcuts.h"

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

}  // namespace phantomrun
