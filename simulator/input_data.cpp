#include "input_data.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <vector>

#include "common/exchange_layout.h"
#include "common/film_region.h"
#include "fixed_field.h"
#include "physics_constants.h"

namespace phantomrun {

namespace {

// A whole input file as lines, without their line ends (LF or CR LF).
struct TextFile {
  std::string name;
  std::vector<std::string> lines;
};

TextFile splitTextFile(const std::string& fileName, std::string_view text) {
  TextFile file{fileName, {}};
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t end = text.find('\n', begin);
    if (end == std::string_view::npos)
      end = text.size();
    std::string line(text.substr(begin, end - begin));
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    file.lines.push_back(std::move(line));
    begin = end + 1;
  }
  return file;
}

// Reads a file line by line from the start, as every read of the loaders begins a new line.
struct LineCursor {
  const TextFile& file;
  int lineNumber = 0;  // number of the line most recently taken

  const std::string& take(const char* what) {
    if (lineNumber >= static_cast<int>(file.lines.size())) {
      throw InputError(file.name, lineNumber + 1,
                       std::string("file ends before ") + what + " (file too short)");
    }
    return file.lines[lineNumber++];
  }

  // The next line that is not blank, for a free value.
  const std::string& takeNonBlank(const char* what) {
    for (;;) {
      const std::string& line = take(what);
      if (!isBlankLine(line))
        return line;
    }
  }

  float fixed(const std::string& line, int first, int width, int decimals, const char* what) {
    const auto value = readFixedField(line, first, width, decimals);
    if (!value) {
      throw InputError(file.name, lineNumber,
                       std::string(what) + " in columns " + std::to_string(first) + "-" +
                           std::to_string(first + width - 1) + " is not a number: '" +
                           textColumns(line, first, width) + "'");
    }
    return *value;
  }

  float freeReal(const char* what) {
    const std::string& line = takeNonBlank(what);
    const auto value = readFreeReal(line);
    if (!value) {
      throw InputError(file.name, lineNumber,
                       std::string(what) + " is not a number: '" + line + "'");
    }
    return *value;
  }

  int32_t freeInteger(const char* what) {
    const std::string& line = takeNonBlank(what);
    const auto value = readFreeInteger(line);
    if (!value) {
      throw InputError(file.name, lineNumber,
                       std::string(what) + " is not a whole number: '" + line + "'");
    }
    return *value;
  }

  [[noreturn]] void reject(const std::string& problem) const {
    throw InputError(file.name, lineNumber, problem);
  }
};

std::string withoutTrailingBlanks(std::string text) {
  const auto end = text.find_last_not_of(' ');
  text.erase(end == std::string::npos ? 0 : end + 1);
  return text;
}

std::string number(float value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

// Smallest i >= 2 with energy[i] > e: the upper row of the interpolation bracket.
int32_t upperMaterialRow(const MaterialTable& material, float e) {
  int32_t i = 2;
  while (i < material.rowCount && !(material.energy[i] > e))
    ++i;
  return i;
}

}  // namespace

std::string readInputFile(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) {
    throw InputError(fileName, 0, std::string("cannot open for reading: ") + std::strerror(errno));
  }
  std::ostringstream content;
  content << in.rdbuf();
  if (in.bad())
    throw InputError(fileName, 0, "read error");
  return content.str();
}

InputError::InputError(const std::string& fileName, int lineNumber, const std::string& problem)
    : std::runtime_error(fileName + (lineNumber > 0 ? ", line " + std::to_string(lineNumber) : "") +
                         ": " + problem),
      file(fileName),
      line(lineNumber),
      problem(problem) {}

MaterialTable loadMaterialTable(const std::string& fileName) {
  return parseMaterialTable(fileName, readInputFile(fileName));
}

MaterialTable parseMaterialTable(const std::string& fileName, std::string_view content,
                                 int32_t maxRows) {
  const TextFile file = splitTextFile(fileName, content);
  LineCursor in{file};
  MaterialTable table;
  table.name = textColumns(in.take("the material name"), 1, TextWidth);
  table.density = in.freeReal("the density");
  if (!(table.density > 0.0f))
    in.reject("the density must be positive");
  table.rowCount = in.freeInteger("the number of energy rows");
  if (table.rowCount > maxRows) {
    in.reject("more than " + std::to_string(maxRows) + " energy rows (" +
              std::to_string(table.rowCount) + ")");
  }
  // Interpolation needs a bracket of two rows.
  if (table.rowCount < 2)
    in.reject("fewer than 2 energy rows");
  for (int32_t i = 1; i <= table.rowCount; ++i) {
    const std::string& line = in.take("the last energy row");
    if (i == 1)
      table.firstRowLine = in.lineNumber;
    const float energyMeV = in.fixed(line, 1, 9, 3, "the energy");
    table.energy[i] = static_cast<float>(energyMeV * KeVPerMeV);
    // A value that fits single precision in MeV may not fit it in keV.
    if (!std::isfinite(table.energy[i]))
      in.reject("the energy " + number(energyMeV) + " MeV is out of range");
    table.coherent[i] = in.fixed(line, 10, 10, 3, "the coherent coefficient");
    table.incoherent[i] = in.fixed(line, 20, 10, 3, "the incoherent coefficient");
    table.photoelectric[i] = in.fixed(line, 30, 10, 3, "the photoelectric coefficient");
    in.fixed(line, 40, 10, 3, "the fifth number");
    in.fixed(line, 50, 10, 3, "the sixth number");
    if (i > 1 && table.energy[i] < table.energy[i - 1]) {
      in.reject("the energy decreases from the row before (" + number(table.energy[i - 1]) +
                " keV to " + number(table.energy[i]) + " keV)");
    }
  }
  return table;
}

ScatterTable loadScatterTable(const std::string& fileName) {
  return parseScatterTable(fileName, readInputFile(fileName));
}

ScatterTable parseScatterTable(const std::string& fileName, std::string_view content) {
  const TextFile file = splitTextFile(fileName, content);
  LineCursor in{file};
  ScatterTable table;
  for (int32_t i = 1; i <= ScatterRows; ++i) {
    const std::string& line = in.take("row 45");
    table.x[i] = in.fixed(line, 1, 10, 3, "x");
    table.formFactor[i] = in.fixed(line, 11, 12, 5, "the form factor");
    table.scatterFunction[i] = in.fixed(line, 23, 12, 5, "the scattering function");
    if (i == 1 && !(table.x[1] >= 0.0f))
      in.reject("x must not be negative");
    if (i > 1 && !(table.x[i] > table.x[i - 1])) {
      in.reject("x does not increase (" + number(table.x[i - 1]) + " then " + number(table.x[i]) +
                ")");
    }
  }
  if (!(table.x[ScatterRows] > ScatterFunctionLimit)) {
    in.reject("the last x (" + number(table.x[ScatterRows]) + ") must lie above 10 per Angstrom");
  }
  // S at the last row divides every scattering-function test.
  if (!(table.scatterFunction[ScatterRows] > 0.0f)) {
    in.reject("the last scattering function value must be positive");
  }
  buildCumulativeTable(table);
  if (!(table.cumulativeTop > 0.0f)) {
    throw InputError(fileName, 0, "the form factor is zero everywhere (no coherent scattering)");
  }
  // Coherent scattering draws x from the cumulative table until sin(theta/2) = x hc / E is at
  // most 1. At the lowest energy that can scatter (the 5 keV cut-off) only x up to 5 / 12.4 per
  // Angstrom qualify, so the first x that carries probability must lie below that, or the
  // drawing would never end for such a photon.
  int32_t first = 2;
  while (first < ScatterRows && !(table.cumulative[first + 1] > 0.0f))
    ++first;
  const double lowestQualifyingX = static_cast<double>(LowEnergyCutOff) / static_cast<double>(Hc);
  if (!(static_cast<double>(table.x[first]) < lowestQualifyingX)) {
    throw InputError(fileName, first,
                     "the coherent form factor carries no probability below x = " +
                         number(static_cast<float>(lowestQualifyingX)) +
                         " per Angstrom, so a 5 keV photon could never scatter coherently");
  }
  return table;
}

LeadTable loadLeadTable(const std::string& fileName) {
  return parseLeadTable(fileName, readInputFile(fileName));
}

LeadTable parseLeadTable(const std::string& fileName, std::string_view content) {
  const TextFile file = splitTextFile(fileName, content);
  LineCursor in{file};
  LeadTable table;
  for (int32_t i = 1; i <= SpectrumBins; ++i) {
    const std::string& line = in.take("line 300");
    in.fixed(line, 1, 5, 1, "the energy");
    table.lead[i] = in.fixed(line, 6, 11, 3, "the attenuation coefficient");
    // A negative coefficient would make the lead sheet multiply photons instead of absorbing.
    if (table.lead[i] < 0.0f)
      in.reject("the attenuation coefficient is negative");
  }
  return table;
}

SpectrumTable loadSpectrumTable(const std::string& fileName) {
  return parseSpectrumTable(fileName, readInputFile(fileName));
}

SpectrumTable parseSpectrumTable(const std::string& fileName, std::string_view content) {
  const TextFile file = splitTextFile(fileName, content);
  LineCursor in{file};
  SpectrumTable table;
  namespace layout = common::exchange_layout;
  static_assert(layout::kHeaderLines == 9 && layout::kBinLines == SpectrumBins);
  constexpr auto energy = layout::kEnergyColumns;
  constexpr auto value = layout::kValueColumns;
  for (int h = 1; h <= layout::kHeaderLines; ++h) {
    table.header[h] = textColumns(in.take("the nine header lines"), 1, TextWidth);
  }
  // The unlabelled last line (the peak) is not read: the run has no use for it.
  for (int32_t i = 1; i <= SpectrumBins; ++i) {
    const std::string& line = in.take("the 300 spectrum lines");
    in.fixed(line, energy.FirstColumn, energy.Width(), energy.Decimals(), "the energy");
    table.weight[i] = in.fixed(line, value.FirstColumn, value.Width(), value.Decimals(),
                               "the relative photon number");
    if (table.weight[i] < 0.0f)
      in.reject("the relative photon number is negative");
  }
  normaliseSpectrum(table);
  if (table.binLimit == 0) {
    throw InputError(fileName, 0, "the spectrum holds no photons (every bin is zero)");
  }
  return table;
}

RunParameters loadRunParameters(const std::string& fileName) {
  return parseRunParameters(fileName, readInputFile(fileName));
}

RunParameters parseRunParameters(const std::string& fileName, std::string_view content) {
  const TextFile file = splitTextFile(fileName, content);
  LineCursor in{file};
  RunParameters p;
  const auto nonNegative = [&](const char* what) {
    const float value = in.freeReal(what);
    if (!std::isfinite(value) || value < 0.0f) {
      in.reject(std::string(what) + " must be a finite number, not negative");
    }
    // The free value ends at a comma, so "10,5" reads as 10: as described, but said.
    if (const auto comma =
            decimalCommaText(file.lines[static_cast<std::size_t>(in.lineNumber - 1)]))
      p.warnings.push_back(fileName + ", line " + std::to_string(in.lineNumber) + ": " + what +
                           " '" + *comma + "' is read as " + number(value) +
                           " (the decimal point is '.'; a comma ends the value)");
    return value;
  };
  p.leadThickness = nonNegative("the lead thickness");
  p.phantomThickness = nonNegative("the phantom thickness");
  p.fieldSize = nonNegative("the field size");
  // The summary figures average over the film cells inside the field: a field that holds no
  // cell centre (below 0.2 cm, 0 included) leaves every one of them undefined.
  if (xray::FieldCellsFor(p.fieldSize).y.Count() == 0) {
    in.reject("the field size (" + number(p.fieldSize) +
              " cm) must be at least 0.2 cm: no film cell lies inside a smaller field, so "
              "nothing could be averaged over it");
  }
  p.ffd = nonNegative("the FFD");
  if (!(p.ffd > p.phantomThickness)) {
    in.reject("the FFD (" + number(p.ffd) + " cm) must be greater than the phantom thickness (" +
              number(p.phantomThickness) + " cm)");
  }
  p.histories = nonNegative("the number of histories");
  p.historiesLine = in.lineNumber;
  if (!(p.histories > 0.0f))
    in.reject("the number of histories must be positive");
  const std::string& nameLine = in.take("the result file name");
  p.resultFileName = withoutTrailingBlanks(textColumns(nameLine, 1, TextWidth));
  p.resultFileLine = withoutTrailingBlanks(nameLine);
  return p;
}

void buildCumulativeTable(ScatterTable& t) {
  t.scatterMax = t.scatterFunction[ScatterRows];
  // The starting value cancels below; it only fixes the scale of the running sum.
  float acc = t.formFactor[1];
  for (int32_t i = 2; i <= ScatterRows; ++i) {
    // Weight of the interval: dx F(x)^2 x, the form factor squared times the phase space.
    acc = static_cast<float>(static_cast<double>(acc) + (static_cast<double>(t.x[i]) - t.x[i - 1]) *
                                                            t.formFactor[i] * t.formFactor[i] *
                                                            t.x[i]);
    t.cumulative[i] = acc;
  }
  t.cumulative[1] = t.cumulative[2];
  const float offset = t.cumulative[1];
  float top = 0.0f;
  for (int32_t i = 1; i <= ScatterRows; ++i) {
    t.cumulative[i] = static_cast<float>(static_cast<double>(t.cumulative[i]) - offset);
    if (t.cumulative[i] > top)
      top = t.cumulative[i];
  }
  for (int32_t i = 1; i <= ScatterRows; ++i) {
    t.cumulative[i] = static_cast<float>(static_cast<double>(t.cumulative[i]) / top);
  }
  t.cumulativeTop = t.cumulative[ScatterRows];
}

void normaliseSpectrum(SpectrumTable& t) {
  float sum = 0.0f;
  for (int32_t i = 1; i <= SpectrumBins; ++i) {
    sum = static_cast<float>(static_cast<double>(t.weight[i]) + sum);
  }
  t.binLimit = 0;
  // A sum that is zero or overflowed leaves nothing to normalise: bin limit 0 marks it.
  if (!(sum > 0.0f) || !std::isfinite(sum))
    return;
  for (int32_t i = 1; i <= SpectrumBins; ++i) {
    t.weight[i] = static_cast<float>(static_cast<double>(t.weight[i]) / sum);
  }
  t.weight[SpectrumBins + 1] = 0.0f;
  int32_t i = SpectrumBins;
  while (i >= 1 && t.weight[i] == 0.0f)
    --i;
  t.binLimit = i >= 1 ? i + 1 : 0;
}

int32_t binPhotonCount(const SpectrumTable& spectrum, float histories, int32_t ib) {
  return static_cast<int32_t>(static_cast<double>(spectrum.weight[ib]) * histories);
}

float highestPhotonEnergy(const SpectrumTable& spectrum) {
  return static_cast<float>(common::BinEnergyKeV(spectrum.binLimit - 1));
}

void checkMaterialCoversSpectrum(const MaterialTable& m, const SpectrumTable& spectrum,
                                 const std::string& materialFile) {
  checkMaterialCovers(m, highestPhotonEnergy(spectrum), materialFile);
}

void checkMaterialCovers(const MaterialTable& m, float highest, const std::string& materialFile) {
  // Photons below the 5 keV cut-off never look up the material.
  constexpr float lowestTracked = 5.0f;
  if (highest < lowestTracked)
    return;
  const int32_t lastLine = m.firstRowLine + m.rowCount - 1;
  if (!(m.energy[m.rowCount] > highest)) {
    throw InputError(materialFile, lastLine,
                     "the last energy (" + number(m.energy[m.rowCount]) +
                         " keV) must lie above the highest photon energy of the spectrum (" +
                         number(highest) + " keV)");
  }
  // The table must enclose the tracked energies from below too: extrapolating the logarithms
  // below the first row can run to zero or infinity.
  if (m.energy[1] > lowestTracked) {
    throw InputError(materialFile, m.firstRowLine,
                     "the first energy (" + number(m.energy[1]) +
                         " keV) must not lie above the lowest tracked photon energy (" +
                         number(lowestTracked) + " keV)");
  }
  const int32_t first = upperMaterialRow(m, lowestTracked) - 1;
  const int32_t last = upperMaterialRow(m, highest);
  if (!(m.energy[first] > 0.0f)) {
    throw InputError(materialFile, m.firstRowLine + first - 1, "the energy must be positive");
  }
  // The interpolated coefficients lie between those of their two rows and are added in single
  // precision: each must be a normal single-precision number (so that none rounds to zero) and
  // their sum must stay well inside the range (so that it cannot round to infinity).
  constexpr float smallest = std::numeric_limits<float>::min();
  constexpr double largestSum = std::numeric_limits<float>::max() / 4.0;
  for (int32_t i = first; i <= last; ++i) {
    if (!(m.coherent[i] >= smallest && m.incoherent[i] >= smallest &&
          m.photoelectric[i] >= smallest)) {
      throw InputError(materialFile, m.firstRowLine + i - 1,
                       "the coefficients of the rows used (" + number(m.energy[first]) + " to " +
                           number(m.energy[last]) + " keV) must be positive");
    }
    if (!(static_cast<double>(m.coherent[i]) + m.incoherent[i] + m.photoelectric[i] < largestSum)) {
      throw InputError(materialFile, m.firstRowLine + i - 1,
                       "the coefficients are too large to be added up");
    }
  }
}

void checkHistories(const SpectrumTable& spectrum, const RunParameters& parameters,
                    const std::string& parametersFile) {
  // A bin count is a 32-bit integer: its product must stay below 2^31.
  constexpr double countLimit = 2147483648.0;
  for (int32_t ib = 2; ib <= spectrum.binLimit; ++ib) {
    if (!(static_cast<double>(spectrum.weight[ib]) * parameters.histories < countLimit)) {
      throw InputError(parametersFile, parameters.historiesLine,
                       "the number of histories is too large: the photon count of bin " +
                           std::to_string(ib) + " would exceed 2147483647");
    }
  }
  // Each bin's share is truncated: too few histories leave every bin without a photon.
  int64_t photons = 0;
  for (int32_t ib = 2; ib <= spectrum.binLimit; ++ib)
    photons += std::max(0, binPhotonCount(spectrum, parameters.histories, ib));
  if (photons == 0) {
    throw InputError(parametersFile, parameters.historiesLine,
                     "the number of histories (" + number(parameters.histories) +
                         ") is too small: every energy bin's share of it rounds down to no "
                         "photon");
  }
}

InputFileNames inputFilesIn(const std::string& dataFolder) {
  InputFileNames files;
  if (!dataFolder.empty()) {
    const auto in = [&](const std::string& name) {
      return (std::filesystem::path(dataFolder) / name).string();
    };
    files.material = in(files.material);
    files.scatter = in(files.scatter);
    files.lead = in(files.lead);
  }
  return files;
}

InputData loadInputData(std::optional<float> histories, const InputFileNames& files,
                        const RunParameters* preset) {
  InputData data;
  data.material = loadMaterialTable(files.material);
  data.scatter = loadScatterTable(files.scatter);
  data.lead = loadLeadTable(files.lead);
  data.spectrum = loadSpectrumTable(files.spectrum);
  data.parameters = preset != nullptr ? *preset : loadRunParameters(files.parameters);
  checkMaterialCoversSpectrum(data.material, data.spectrum, files.material);
  if (histories)
    data.parameters.histories = *histories;
  checkHistories(data.spectrum, data.parameters, files.parameters);
  return data;
}

}  // namespace phantomrun
