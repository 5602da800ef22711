/*
 * Reads the program's data files from DATA_DIR and checks them against the rules the simulator's
 * and the calculator's readers need, turning each broken rule into a message in `problems` that
 * names the file and its 1-based line or record. Each reader still returns a table when it finds
 * problems: a field that fails keeps 0, or its default, and reading goes on, so one pass reports
 * every problem. Fixed-column fields go through Columns and ParseFixedField, blank- or
 * comma-separated items through SplitItems and ParseItem. Material rows are read both ways, and
 * the two readings must agree.
 */
#include "testing/data/data_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace datafiles {

namespace {

std::string Where(const std::string& file, size_t lineNumber) {
  return file + " line " + std::to_string(lineNumber) + ": ";
}

}  // namespace

std::string DataPath(const std::string& name) {
  return std::string(DATA_DIR) + "/" + name;
}

// The extension is compared with its leading dot, as std::filesystem reports it (".dat"). Sorting
// makes the result independent of the directory's iteration order.
std::vector<std::string> DataFilesWithExtension(const std::string& extension) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(DATA_DIR)) {
    if (entry.is_regular_file() && entry.path().extension() == extension) {
      names.push_back(entry.path().filename().string());
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Binary mode keeps any carriage return at the end of each line, so the column checks count it. A
// last line without a newline is still read. The result is false only when the file cannot be
// opened or a read fails, not at the normal end of the file.
bool ReadLines(const std::string& path, std::vector<std::string>& lines) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return false;
  lines.clear();
  std::string line;
  while (std::getline(in, line)) {
    lines.push_back(line);
  }
  return !in.bad();
}

// Takes the 1-based columns first..last, both included. A short line is padded with blanks first,
// so substr never runs past the end and field[0] exists for the callers. Example: Columns("abc",
// 2, 5) gives "bc" followed by two blanks.
std::string Columns(const std::string& line, int first, int last) {
  std::string padded = line;
  if (static_cast<int>(padded.size()) < last)
    padded.resize(last, ' ');
  return padded.substr(first - 1, last - first + 1);
}

// Blanks anywhere in the field are dropped and a D exponent becomes E. An all-blank field reads as
// 0, and text that strtod does not consume completely gives nullopt. Examples with 3 implied
// decimals: "12345" gives 12.345, "15D2" gives 1500 / 1000 = 1.5, and "1.5D2" gives 150 because it
// has a point.
std::optional<double> ParseFixedField(const std::string& field, int impliedDecimals) {
  std::string text;
  for (char c : field) {
    if (c != ' ')
      text.push_back(c == 'D' || c == 'd' ? 'E' : c);
  }
  if (text.empty())
    return 0.0;
  char* end = nullptr;
  double value = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size())
    return std::nullopt;
  // Without a point the last `impliedDecimals` digits of the mantissa are decimals.
  if (!HasDecimalPoint(text))
    value /= std::pow(10.0, impliedDecimals);
  return value;
}

// Unlike ParseFixedField, an empty item is rejected rather than read as 0. The whole item must be
// consumed.
std::optional<double> ParseItem(const std::string& item) {
  if (item.empty())
    return std::nullopt;
  char* end = nullptr;
  double value = std::strtod(item.c_str(), &end);
  if (end != item.c_str() + item.size())
    return std::nullopt;
  return value;
}

// Runs of separators produce no empty items, so "1,, 2" gives two items.
std::vector<std::string> SplitItems(const std::string& text) {
  std::vector<std::string> items;
  std::string current;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == ',' || c == '\n' || c == '\r') {
      if (!current.empty())
        items.push_back(current);
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  if (!current.empty())
    items.push_back(current);
  return items;
}

bool HasDecimalPoint(const std::string& text) {
  return text.find('.') != std::string::npos;
}

// ---------------------------------------------------------------------------------------------

MaterialTable ReadMaterial(const std::string& fileName, std::vector<std::string>& problems) {
  MaterialTable table;
  std::vector<std::string> lines;
  if (!ReadLines(DataPath(fileName), lines) || lines.size() < 3) {
    problems.push_back(fileName + ": cannot be read or has no header");
    return table;
  }
  table.name = lines[0];
  if (table.name.empty() || table.name.size() > kNameColumns || table.name.back() == ' ') {
    problems.push_back(Where(fileName, 1) + "name empty, longer than 30 or blank padded");
  }

  std::vector<std::string> densityItems = SplitItems(lines[1]);
  std::optional<double> density;
  if (densityItems.size() == 1)
    density = ParseItem(densityItems[0]);
  // The density must be the only item on its line, contain a point and be positive; otherwise
  // table.density keeps its default.
  if (!density || !HasDecimalPoint(densityItems[0]) || *density <= 0.0) {
    problems.push_back(Where(fileName, 2) + "density is not one positive real with a point");
  } else {
    table.density = *density;
  }

  std::vector<std::string> countItems = SplitItems(lines[2]);
  std::optional<double> count;
  if (countItems.size() == 1)
    count = ParseItem(countItems[0]);
  // An exponent letter also disqualifies the count, so "1E2" is rejected. When count is empty,
  // wholeNumber is false and the short-circuit below never dereferences it.
  const bool wholeNumber = count && !HasDecimalPoint(countItems[0]) &&
                           countItems[0].find_first_of("Ee") == std::string::npos;
  if (!wholeNumber || *count < 2 || *count > kCalculatorMaxRows) {
    problems.push_back(Where(fileName, 3) + "row count is not an integer from 2 to 110");
    return table;
  }
  const size_t rowCount = static_cast<size_t>(*count);
  // Lines after the announced rows are not read.
  if (lines.size() < 3 + rowCount) {
    problems.push_back(fileName + ": fewer rows than announced");
    return table;
  }

  for (size_t r = 0; r < rowCount; ++r) {
    const size_t lineNumber = 4 + r;
    const std::string& line = lines[3 + r];
    // The simulator's reading: six fixed fields with three implied decimals.
    static constexpr int kFirst[6] = {1, 10, 20, 30, 40, 50};
    static constexpr int kLast[6] = {9, 19, 29, 39, 49, 59};
    // A field that fails stays 0, so the positivity check below flags that row as well.
    double fixed[6] = {};
    for (int f = 0; f < 6; ++f) {
      // Fields 2 to 6 must begin with a blank, so neighbouring fixed fields stay apart as separate
      // items for the blank-separated reading.
      std::string field = Columns(line, kFirst[f], kLast[f]);
      std::optional<double> value = ParseFixedField(field, 3);
      if (!value || !HasDecimalPoint(field)) {
        problems.push_back(Where(fileName, lineNumber) + "field " + std::to_string(f + 1) +
                           " has no explicit point or is not a number");
      } else {
        fixed[f] = *value;
      }
      if (f > 0 && field[0] != ' ') {
        problems.push_back(Where(fileName, lineNumber) + "field " + std::to_string(f + 1) +
                           " does not start with a blank");
      }
    }
    if (line.size() > 59) {
      problems.push_back(Where(fileName, lineNumber) + "characters beyond column 59");
    }
    // The calculator's reading: six blank-separated values must be the same numbers.
    std::vector<std::string> items = SplitItems(line);
    // Both readings must produce exactly the same doubles. A field without a point is divided by
    // 1000 in the fixed reading but not in the blank-separated one, so it also fails here.
    bool agree = items.size() == 6;
    for (size_t f = 0; agree && f < 6; ++f) {
      std::optional<double> value = ParseItem(items[f]);
      agree = value && *value == fixed[f];
    }
    if (!agree) {
      problems.push_back(Where(fileName, lineNumber) +
                         "fixed-column and blank-separated readings differ");
    }
    // Only the first four of the six fields are kept.
    MaterialRow row{fixed[0], fixed[1], fixed[2], fixed[3]};
    if (row.energyMeV <= 0.0 || row.coherent <= 0.0 || row.incoherent <= 0.0 ||
        row.photoelectric <= 0.0) {
      problems.push_back(Where(fileName, lineNumber) + "energy or coefficient not positive");
    }
    // Equal energies are allowed, as a pair at an absorption edge, but three equal energies are
    // not.
    if (!table.rows.empty() && row.energyMeV < table.rows.back().energyMeV) {
      problems.push_back(Where(fileName, lineNumber) + "energy decreases");
    }
    if (table.rows.size() >= 2 && row.energyMeV == table.rows.back().energyMeV &&
        row.energyMeV == table.rows[table.rows.size() - 2].energyMeV) {
      problems.push_back(Where(fileName, lineNumber) + "three rows of the same energy");
    }
    table.rows.push_back(row);
  }
  // rows holds at least two entries here, so front() and back() exist. The table must start at or
  // below 0.001 MeV and end above 0.150 MeV.
  if (table.rows.front().energyMeV > 0.001 || table.rows.back().energyMeV <= 0.150) {
    problems.push_back(fileName + ": energies do not enclose 0.001 to 0.150 MeV");
  }
  return table;
}

// Each entry is the index r of the first row of a pair of equal energies.
std::vector<size_t> EdgePairs(const MaterialTable& table) {
  std::vector<size_t> pairs;
  for (size_t r = 0; r + 1 < table.rows.size(); ++r) {
    if (table.rows[r].energyMeV == table.rows[r + 1].energyMeV)
      pairs.push_back(r);
  }
  return pairs;
}

// upper becomes the first row with an energy above energyMeV. This needs rows[0] <= energyMeV <
// the last row's energy, so that both neighbours exist. At an edge pair, an energy equal to the
// pair's energy passes both rows, so lo is the second row of the pair. Total() is then
// interpolated linearly in log energy and log coefficient.
double InterpolateTotal(const MaterialTable& table, double energyMeV) {
  size_t upper = 0;
  while (upper < table.rows.size() && energyMeV >= table.rows[upper].energyMeV)
    ++upper;
  const MaterialRow& lo = table.rows[upper - 1];
  const MaterialRow& hi = table.rows[upper];
  const double q = (std::log(energyMeV) - std::log(lo.energyMeV)) /
                   (std::log(hi.energyMeV) - std::log(lo.energyMeV));
  return std::exp(std::log(lo.Total()) + q * (std::log(hi.Total()) - std::log(lo.Total())));
}

// ---------------------------------------------------------------------------------------------

AttenuationTable ReadMusKv(std::vector<std::string>& problems) {
  const std::string file = "Mus-KV.dat";
  AttenuationTable table;
  // Each column is indexed by grid bin from 1 to kGridBins; element 0 is not used.
  for (auto* column : {&table.tungsten, &table.aluminum, &table.copper, &table.airEnergy}) {
    column->assign(kGridBins + 1, 0.0);
  }
  std::vector<std::string> lines;
  if (!ReadLines(DataPath(file), lines)) {
    problems.push_back(file + ": cannot be read");
    return table;
  }
  // The lines are joined so that a record of five numbers may span lines; only the total count of
  // items matters.
  std::string text;
  for (const std::string& line : lines)
    text += line + "\n";
  std::vector<std::string> items = SplitItems(text);
  if (items.size() != 5 * kGridBins) {
    problems.push_back(file + ": " + std::to_string(items.size()) + " numbers, not 1500");
    return table;
  }
  for (int i = 1; i <= kGridBins; ++i) {
    double record[5] = {};
    for (int c = 0; c < 5; ++c) {
      const std::string& item = items[5 * (i - 1) + c];
      std::optional<double> value = ParseItem(item);
      if (!value || !HasDecimalPoint(item) || *value <= 0.0) {
        problems.push_back(file + " record " + std::to_string(i) + ": item '" + item +
                           "' is not a positive real with a point");
      } else {
        record[c] = *value;
      }
    }
    // An exact double comparison with the grid energy of bin i.
    if (record[0] != kGridStepKeV * i) {
      problems.push_back(file + " record " + std::to_string(i) + ": energy off the grid");
    }
    table.tungsten[i] = record[1];
    table.aluminum[i] = record[2];
    table.copper[i] = record[3];
    table.airEnergy[i] = record[4];
  }
  return table;
}

std::vector<double> ReadPbMus(std::vector<std::string>& problems) {
  const std::string file = "PbMus.dat";
  std::vector<double> lead(kGridBins + 1, 0.0);
  std::vector<std::string> lines;
  if (!ReadLines(DataPath(file), lines) || lines.size() != kGridBins) {
    problems.push_back(file + ": cannot be read or does not hold 300 lines");
    return lead;
  }
  for (int i = 1; i <= kGridBins; ++i) {
    const std::string& line = lines[i - 1];
    // The energy is in columns 1-5 with one implied decimal, and the coefficient in columns 6-16
    // with three.
    std::string energyField = Columns(line, 1, 5);
    std::string valueField = Columns(line, 6, 16);
    std::optional<double> energy = ParseFixedField(energyField, 1);
    std::optional<double> value = ParseFixedField(valueField, 3);
    if (!energy || !HasDecimalPoint(energyField) || *energy != kGridStepKeV * i) {
      problems.push_back(Where(file, i) + "energy field wrong or without a point");
    }
    if (!value || !HasDecimalPoint(valueField) || *value <= 0.0 || valueField[0] != ' ') {
      problems.push_back(Where(file, i) + "coefficient not a positive real with a point");
    } else {
      lead[i] = *value;
    }
    if (line.size() > 16)
      problems.push_back(Where(file, i) + "characters beyond column 16");
  }
  return lead;
}

ScatterTable ReadScatterFile(const std::string& file, std::vector<std::string>& problems) {
  ScatterTable table;
  std::vector<std::string> lines;
  // Exactly kScatterRows lines are required.
  if (!ReadLines(DataPath(file), lines) || lines.size() != kScatterRows) {
    problems.push_back(file + ": cannot be read or does not hold 45 lines");
    return table;
  }
  for (int i = 1; i <= kScatterRows; ++i) {
    const std::string& line = lines[i - 1];
    const std::string fields[3] = {Columns(line, 1, 10), Columns(line, 11, 22),
                                   Columns(line, 23, 34)};
    const int implied[3] = {3, 5, 5};
    std::vector<double>* columns[3] = {&table.x, &table.formFactor, &table.scatterFunction};
    for (int f = 0; f < 3; ++f) {
      std::optional<double> value = ParseFixedField(fields[f], implied[f]);
      // Zero is accepted here, unlike in the other readers. A failed field still pushes 0, so the
      // three columns keep the same length.
      if (!value || !HasDecimalPoint(fields[f]) || *value < 0.0 || fields[f][0] != ' ') {
        problems.push_back(Where(file, i) + "field " + std::to_string(f + 1) +
                           " not a real with a point");
        columns[f]->push_back(0.0);
      } else {
        columns[f]->push_back(*value);
      }
    }
    if (line.size() > 34)
      problems.push_back(Where(file, i) + "characters beyond column 34");
  }
  return table;
}

RunParameters ReadPhantom(std::vector<std::string>& problems) {
  const std::string file = "Phantom.dat";
  RunParameters run;
  std::vector<std::string> lines;
  if (!ReadLines(DataPath(file), lines) || lines.size() < 6) {
    problems.push_back(file + ": cannot be read or has fewer than six lines");
    return run;
  }
  // Only the first item of each of the first five lines is read. Even the history count must be a
  // positive real with a point.
  double* reals[5] = {&run.leadMm, &run.phantomCm, &run.fieldCm, &run.ffdCm, &run.histories};
  for (int k = 0; k < 5; ++k) {
    std::vector<std::string> items = SplitItems(lines[k]);
    std::optional<double> value;
    if (!items.empty())
      value = ParseItem(items[0]);
    // With no items, value stays empty and the short-circuit keeps items[0] from being read.
    if (!value || !HasDecimalPoint(items[0]) || *value <= 0.0) {
      problems.push_back(Where(file, k + 1) + "not a positive real with a point");
    } else {
      *reals[k] = *value;
    }
  }
  std::string name = Columns(lines[5], 1, kNameColumns);
  // For an all-blank field, find_last_not_of returns npos, and npos + 1 wraps to 0, so the whole
  // name is erased and the check below reports it as empty.
  name.erase(name.find_last_not_of(' ') + 1);
  if (name.empty() || lines[5].size() > kNameColumns) {
    problems.push_back(Where(file, 6) + "result file name empty or longer than 30");
  }
  // The name is stored even when a problem was recorded.
  run.resultName = name;
  return run;
}

}  // namespace datafiles
