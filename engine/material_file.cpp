#include "engine/material_file.h"

#include <cmath>

#include "engine/data_items.h"
#include "engine/text_number.h"

namespace engine {

namespace {

// The calculator evaluates the table at every integer keV from 1 to 150 keV, in MeV.
constexpr double kMeVPerKeV = 0.001;
constexpr int kHighestKeV = 150;
// Values per energy row: energy, coherent, incoherent, photoelectric and two further numbers
// that are read and not used.
constexpr int kValuesPerRow = 6;

std::string FirstLine(std::string_view content, std::size_t& next) {
  std::size_t end = content.find('\n');
  next = end == std::string_view::npos ? content.size() : end + 1;
  if (end == std::string_view::npos)
    end = content.size();
  if (end > 0 && content[end - 1] == '\r')
    --end;
  return std::string(content.substr(0, end));
}

std::string At(const std::string& file, int line) {
  return file + ", line " + std::to_string(line) + ": ";
}

// Takes the next value as a number; false with `error` set when it is missing (`missing`) or
// not a number.
bool NextNumber(ItemCursor& cursor, const std::string& file, const std::string& what,
                const std::string& missing, double& value, int& line, std::string& error) {
  std::string_view item;
  if (!NextItem(cursor, item, line)) {
    error = file + ": " + missing;
    return false;
  }
  if (!ParseDataNumber(item, value)) {
    error = At(file, line) + "the " + what + " '" + std::string(item) + "' is not a number";
    return false;
  }
  return true;
}

}  // namespace

bool ReadMaterialName(const std::string& fileName, std::string& name, std::string& error) {
  std::string content;
  if (!ReadWholeFile(fileName, content, error))
    return false;
  if (content.empty()) {
    error = fileName + ": the file is empty";
    return false;
  }
  std::size_t next = 0;
  name = FirstLine(content, next);
  return true;
}

bool ReadMaterialFile(const std::string& fileName, MaterialFile& material, std::string& error) {
  std::string content;
  if (!ReadWholeFile(fileName, content, error))
    return false;
  return ParseMaterialFile(content, fileName, material, error);
}

bool ParseMaterialFile(std::string_view content, const std::string& fileName,
                       MaterialFile& material, std::string& error) {
  if (content.empty()) {
    error = fileName + ": the file is empty";
    return false;
  }
  MaterialFile read;
  std::size_t next = 0;
  read.Name = FirstLine(content, next);
  ItemCursor cursor{content.substr(next), 0, 2};

  int line = 0;
  if (!NextNumber(cursor, fileName, "density", "ends before the density", read.Density, line,
                  error)) {
    return false;
  }
  if (read.Density < 0) {
    error = At(fileName, line) + "the density is negative";
    return false;
  }
  double count = 0.0;
  if (!NextNumber(cursor, fileName, "number of energy rows", "ends before the number of rows",
                  count, line, error)) {
    return false;
  }
  if (count != std::floor(count) || count < 2 || count > kMaterialMaxRows) {
    error = At(fileName, line) + "the number of energy rows must be a whole number from 2 to " +
            std::to_string(kMaterialMaxRows);
    return false;
  }
  read.RowCount = static_cast<int>(count);
  read.Rows.assign(static_cast<std::size_t>(read.RowCount) + 1, MaterialRow{});

  static const char* const kNames[kValuesPerRow] = {
      "energy",      "coherent coefficient", "incoherent coefficient", "photoelectric coefficient",
      "fifth value", "sixth value"};
  for (int r = 1; r <= read.RowCount; ++r) {
    double values[kValuesPerRow];
    int lines[kValuesPerRow];
    for (int v = 0; v < kValuesPerRow; ++v) {
      const std::string what = std::string(kNames[v]) + " of energy row " + std::to_string(r);
      const std::string missing = "announces " + std::to_string(read.RowCount) +
                                  " energy rows but ends in row " + std::to_string(r);
      if (!NextNumber(cursor, fileName, what, missing, values[v], lines[v], error))
        return false;
    }
    for (int v = 0; v < 4; ++v) {
      if (!(values[v] > 0)) {
        error = At(fileName, lines[v]) + "the " + kNames[v] + " must be greater than zero";
        return false;
      }
    }
    MaterialRow& row = read.Rows[r];
    row.Energy = values[0];
    row.Coherent = values[1];
    row.Incoherent = values[2];
    row.Photoelectric = values[3];
    if (r > 1 && row.Energy < read.Rows[r - 1].Energy) {
      error = At(fileName, lines[0]) + "the energy decreases from the row before";
      return false;
    }
    if (r == 1 && row.Energy > kMeVPerKeV) {
      error = At(fileName, lines[0]) + "the first energy must be at most 0.001 MeV";
      return false;
    }
    if (r == read.RowCount && !(row.Energy > kMeVPerKeV * kHighestKeV)) {
      error = At(fileName, lines[0]) + "the last energy must be above 0.150 MeV";
      return false;
    }
  }
  for (int r = 1; r <= read.RowCount; ++r) {
    MaterialRow& row = read.Rows[r];
    row.Total = (row.Coherent + row.Incoherent) + row.Photoelectric;
  }
  material = std::move(read);
  return true;
}

void StoreOptionalFilter(SharedState& state, const MaterialFile& material, int slot) {
  GridArray& a = state.FilterAttenuation[slot];
  const auto& rows = material.Rows;
  for (int j = 1; j <= kHighestKeV; ++j) {
    const double e = kMeVPerKeV * j;
    // The upper row is the first whose energy is strictly above E; the lower row the one
    // before it. A tabulated energy is thus the lower row, and the two rows of an absorption
    // edge (same energy) are never interpolated against each other. The content rules of the
    // reader guarantee 2 <= i <= RowCount.
    int i = 1;
    while (e >= rows[i].Energy)
      ++i;
    const double ln_e0 = std::log(rows[i - 1].Energy);
    const double q = (std::log(e) - ln_e0) / (std::log(rows[i].Energy) - ln_e0);
    const double ln_t0 = std::log(rows[i - 1].Total);
    const double m = std::exp(ln_t0 + q * (std::log(rows[i].Total) - ln_t0));
    a[2 * j] = material.Density * m;
  }
  for (int j = 3; j <= kBinCount - 1; j += 2)
    a[j] = 0.5 * (a[j - 1] + a[j + 1]);
  a[1] = a[2];
}

}  // namespace engine
