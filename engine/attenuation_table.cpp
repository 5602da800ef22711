/*
 * Loads the coefficient table: the whole file is read, then its items are taken in order as
 * kBinCount rows of five, the first of each row discarded and the other four stored in bin `row`
 * of the tungsten, aluminium, copper and air columns; items after the last row are never read.
 */
#include "engine/attenuation_table.h"

#include "engine/data_items.h"
#include "engine/text_number.h"

namespace engine {

namespace {

// Each of the 300 grid rows holds: energy (read and dropped; the row position alone decides
// the energy), tungsten, aluminium, copper, air energy absorption.
constexpr int kColumns = 5;

}  // namespace

Outcome<Coefficients> LoadAttenuationTable() {
  return LoadAttenuationTableFrom(kAttenuationTableFile);
}

Outcome<Coefficients> LoadAttenuationTableFrom(const std::string& fileName) {
  Outcome<std::string> content = ReadWholeFile(fileName);
  if (!content)
    return content.Problem();
  return ParseAttenuationTable(content.Value(), fileName);
}

Outcome<Coefficients> ParseAttenuationTable(std::string_view content, const std::string& file) {
  Coefficients table;
  // The null slot marks the energy column, whose items are still parsed and checked, only not
  // stored.
  GridArray* columns[kColumns] = {nullptr, &table.Tungsten, &table.Aluminum, &table.Copper,
                                  &table.AirEnergy};
  ItemCursor cursor{content};
  for (int row = 1; row <= kBinCount; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      std::string_view item;
      int line = 0;
      if (!NextItem(cursor, item, line)) {
        // Count is the number of items read before the end: ending at row 3, column 2 gives 2 * 5
        // + 2 = 12.
        return Failure{.Reason = FailureReason::TableEndsEarly,
                       .File = file,
                       .Count = (row - 1) * kColumns + column};
      }
      double value = 0.0;
      if (!ParseDataNumber(item, value)) {
        return Failure{.Reason = FailureReason::TableItemNotANumber,
                       .File = file,
                       .Line = line,
                       .Text = std::string(item)};
      }
      if (columns[column] != nullptr)
        (*columns[column])[row] = value;
    }
  }
  return table;
}

}  // namespace engine
