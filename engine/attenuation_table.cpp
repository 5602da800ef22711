#include "engine/attenuation_table.h"

#include "engine/data_items.h"
#include "engine/text_number.h"

namespace engine {

namespace {

// Each of the 300 grid rows holds: energy (read and dropped; the row position alone decides
// the energy), tungsten, aluminium, copper, air energy absorption.
constexpr int kColumns = 5;

}  // namespace

bool LoadAttenuationTable(SharedState& state, std::string& error) {
  std::string content;
  if (!ReadWholeFile(kAttenuationTableFile, content, error))
    return false;
  return ParseAttenuationTable(content, kAttenuationTableFile, state, error);
}

bool ParseAttenuationTable(std::string_view content, const std::string& file, SharedState& state,
                           std::string& error) {
  // Read into a copy first: a failed load leaves the table as it was.
  GridArray tungsten{}, aluminum{}, copper{}, air{};
  GridArray* columns[kColumns] = {nullptr, &tungsten, &aluminum, &copper, &air};
  ItemCursor cursor{content};
  for (int row = 1; row <= kBinCount; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      std::string_view item;
      int line = 0;
      if (!NextItem(cursor, item, line)) {
        error = file + ": ends after " + std::to_string((row - 1) * kColumns + column) +
                " numbers; 1500 (300 rows of 5) are needed";
        return false;
      }
      double value = 0.0;
      if (!ParseDataNumber(item, value)) {
        error = file + ", line " + std::to_string(line) + ": '" + std::string(item) +
                "' is not a number";
        return false;
      }
      if (columns[column] != nullptr)
        (*columns[column])[row] = value;
    }
  }
  state.MuTungsten = tungsten;
  state.MuAluminum = aluminum;
  state.MuCopper = copper;
  state.MuAirEnergy = air;
  return true;
}

}  // namespace engine
