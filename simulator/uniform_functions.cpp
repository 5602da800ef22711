#include "uniform_functions.h"

namespace phantomrun {

std::array<LogCell, LogCells> makeLogCells() {
  std::array<LogCell, LogCells> cells{};
  for (int32_t j = 0; j < LogCells; ++j) {
    // Cell j holds x from 0.5 + j / 1024 up to its upper end; rounding 1 / end down to 20
    // fraction bits keeps x inv <= 1, and the 24-bit x times the 21-bit factor is exact.
    const double end = 0.5 + (j + 1) / 1024.0;
    cells[j].inv = std::floor(0x1p20 / end) * 0x1p-20;
    cells[j].lnInv = std::log(cells[j].inv);
  }
  return cells;
}

FineEntryTable makeFineEntryTable(float beamAngle, float ffd) {
  FineEntryTable t;
  t.usable = beamAngle > 0.0f && beamAngle <= std::numbers::pi / 2;
  t.step = static_cast<double>(beamAngle) * FineUnit;
  t.ffd = ffd;
  for (int32_t j = 0; j < TanCells; ++j)
    t.tanOfCell[j] = std::tan(static_cast<double>(j << TanCellShift) * t.step);
  return t;
}

}  // namespace phantomrun
