#include "engine/material_file.h"

#include <cmath>
#include <optional>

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
// The first four values of a row are the ones the interpolation uses; each must be positive.
constexpr int kCheckedValues = 4;

std::string FirstLine(std::string_view content, std::size_t& next) {
  std::size_t end = content.find('\n');
  next = end == std::string_view::npos ? content.size() : end + 1;
  if (end == std::string_view::npos)
    end = content.size();
  if (end > 0 && content[end - 1] == '\r')
    --end;
  return std::string(content.substr(0, end));
}

// How a missing or unreadable item is reported: the reason for an item that is missing and for
// one that is not a number, with the row and value they belong to.
struct ItemReasons {
  FailureReason Missing;
  FailureReason NotANumber;
  int Row = 0;
  int Column = 0;
  int Announced = 0;  // rows the file announces, named when a row ends early
};

// Takes the next value as a number; the failure when it is missing or not a number.
std::optional<Failure> NextNumber(ItemCursor& cursor, const std::string& file,
                                  const ItemReasons& reasons, double& value, int& line) {
  std::string_view item;
  if (!NextItem(cursor, item, line)) {
    return Failure{.Reason = reasons.Missing,
                   .File = file,
                   .Count = reasons.Announced,
                   .Row = reasons.Row,
                   .Column = reasons.Column};
  }
  if (!ParseDataNumber(item, value)) {
    return Failure{.Reason = reasons.NotANumber,
                   .File = file,
                   .Line = line,
                   .Text = std::string(item),
                   .Row = reasons.Row,
                   .Column = reasons.Column};
  }
  return std::nullopt;
}

Failure AtLine(FailureReason reason, const std::string& file, int line, int column = 0) {
  return Failure{.Reason = reason, .File = file, .Line = line, .Column = column};
}

}  // namespace

Outcome<std::string> ReadMaterialName(const std::string& fileName) {
  Outcome<std::string> content = ReadWholeFile(fileName);
  if (!content)
    return content.Problem();
  if (content.Value().empty())
    return Failure{.Reason = FailureReason::FileIsEmpty, .File = fileName};
  std::size_t next = 0;
  return FirstLine(content.Value(), next);
}

Outcome<MaterialFile> ReadMaterialFile(const std::string& fileName) {
  Outcome<std::string> content = ReadWholeFile(fileName);
  if (!content)
    return content.Problem();
  return ParseMaterialFile(content.Value(), fileName);
}

Outcome<MaterialFile> ParseMaterialFile(std::string_view content, const std::string& fileName) {
  if (content.empty())
    return Failure{.Reason = FailureReason::FileIsEmpty, .File = fileName};
  MaterialFile read;
  std::size_t next = 0;
  read.Name = FirstLine(content, next);
  ItemCursor cursor{content.substr(next), 0, 2};

  int line = 0;
  if (auto failure = NextNumber(
          cursor, fileName,
          {FailureReason::MaterialEndsBeforeDensity, FailureReason::MaterialDensityNotANumber},
          read.Density, line)) {
    return *failure;
  }
  if (read.Density < 0)
    return AtLine(FailureReason::MaterialDensityNegative, fileName, line);
  double count = 0.0;
  if (auto failure = NextNumber(
          cursor, fileName,
          {FailureReason::MaterialEndsBeforeRowCount, FailureReason::MaterialRowCountNotANumber},
          count, line)) {
    return *failure;
  }
  if (count != std::floor(count) || count < 2 || count > kMaterialMaxRows) {
    Failure failure = AtLine(FailureReason::MaterialRowCountOutOfRange, fileName, line);
    failure.Count = kMaterialMaxRows;
    return failure;
  }
  read.RowCount = static_cast<int>(count);
  read.Rows.assign(static_cast<std::size_t>(read.RowCount) + 1, MaterialRow{});

  for (int r = 1; r <= read.RowCount; ++r) {
    double values[kValuesPerRow];
    int lines[kValuesPerRow];
    for (int v = 0; v < kValuesPerRow; ++v) {
      const ItemReasons reasons{FailureReason::MaterialEndsInRow,
                                FailureReason::MaterialValueNotANumber, r, v, read.RowCount};
      if (auto failure = NextNumber(cursor, fileName, reasons, values[v], lines[v]))
        return *failure;
    }
    for (int v = 0; v < kCheckedValues; ++v) {
      if (!(values[v] > 0))
        return AtLine(FailureReason::MaterialValueNotPositive, fileName, lines[v], v);
    }
    MaterialRow& row = read.Rows[r];
    row.Energy = values[0];
    row.Coherent = values[1];
    row.Incoherent = values[2];
    row.Photoelectric = values[3];
    if (r > 1 && row.Energy < read.Rows[r - 1].Energy)
      return AtLine(FailureReason::MaterialEnergyDecreases, fileName, lines[0]);
    if (r == 1 && row.Energy > kMeVPerKeV)
      return AtLine(FailureReason::MaterialFirstEnergyTooHigh, fileName, lines[0]);
    if (r == read.RowCount && !(row.Energy > kMeVPerKeV * kHighestKeV))
      return AtLine(FailureReason::MaterialLastEnergyTooLow, fileName, lines[0]);
  }
  for (int r = 1; r <= read.RowCount; ++r) {
    MaterialRow& row = read.Rows[r];
    row.Total = (row.Coherent + row.Incoherent) + row.Photoelectric;
  }
  return read;
}

GridArray OptionalFilterAttenuation(const MaterialFile& material) {
  GridArray a{};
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
  return a;
}

}  // namespace engine
