/*
 * Builds the inputs a run needs from a checked Study: the photon spectrum as lines of energy with
 * weights that sum to one, and a medium's material and scatter tables. A mono source gives one
 * line, a CSV file is parsed here, and an exchange file goes through loadSpectrumTable and is
 * reduced to its bins. dataFile decides where data files are looked for. Failures are InputError
 * with the file and line, where 0 stands for the whole file.
 */
#include "study_inputs.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <sstream>

#include "common/data_folder.h"
#include "common/energy_grid.h"

namespace phantomrun::study {

namespace {

// The highest photon energy a study tracks: the top of the shared energy grid, which every
// shipped material file encloses.
constexpr double HighestEnergyKeV = 150.0;

std::string trimmed(const std::string& text) {
  // Stripping '\r' lets files with CRLF line endings parse.
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos)
    return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

std::optional<double> wholeNumber(const std::string& text) {
  const std::string t = trimmed(text);
  double value = 0.0;
  // from_chars does not depend on the locale and must consume the whole trimmed field, so "12 keV"
  // or an empty field gives nullopt.
  const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), value);
  if (t.empty() || error != std::errc() || end != t.data() + t.size())
    return std::nullopt;
  return value;
}

std::string lower(std::string text) {
  for (char& c : text)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// What a comment or column-name line says about the energies, if anything.
std::optional<CsvEnergies> energiesNamedIn(const std::string& line) {
  const std::string l = lower(line);
  // Lower-edge phrases are tried first, so a line naming both kinds counts as lower edges.
  for (const char* lowerEdge : {"lower edge", "lower_edge", "lower-edge", "lower bin edge"}) {
    if (l.find(lowerEdge) != std::string::npos)
      return CsvEnergies::LowerEdges;
  }
  for (const char* centre : {"centre", "center"}) {
    if (l.find(centre) != std::string::npos)
      return CsvEnergies::Centres;
  }
  return std::nullopt;
}

std::string number(double value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

}  // namespace

StudySpectrum parseCsvSpectrum(const std::string& fileName, const std::string& content,
                               std::optional<CsvEnergies> energies) {
  std::istringstream in(content);
  std::string line;
  int lineNumber = 0;
  bool dataSeen = false;
  std::optional<CsvEnergies> named;
  std::vector<double> e, w;
  while (std::getline(in, line)) {
    ++lineNumber;
    const std::string t = trimmed(line);
    if (t.empty())
      continue;
    if (t[0] == '#') {
      // Only the first comment that names a kind counts.
      if (!named)
        named = energiesNamedIn(t);
      continue;
    }
    const auto comma = t.find(',');
    const std::string first = t.substr(0, comma);
    const std::string second = comma == std::string::npos ? "" : t.substr(comma + 1);
    const auto energy = wholeNumber(first), weight = wholeNumber(second);
    // Before any data, one line whose first field is not a number is taken as column names; after
    // it dataSeen is set, so any later such line fails as "not two numbers".
    if (!dataSeen && !wholeNumber(first)) {
      // A line of column names before the first number.
      if (!named)
        named = energiesNamedIn(t);
      dataSeen = true;
      continue;
    }
    dataSeen = true;
    if (comma == std::string::npos)
      throw InputError(fileName, lineNumber, "two numbers separated by a comma expected");
    // A third field usually comes from a decimal comma, e.g. "20,5,3".
    if (second.find(',') != std::string::npos) {
      throw InputError(fileName, lineNumber,
                       "more than two fields (numbers are written with a decimal point, not a "
                       "decimal comma)");
    }
    if (!energy || !weight)
      throw InputError(fileName, lineNumber, "'" + t + "' is not two numbers");
    if (!(*energy > 0.0) || !(*energy <= HighestEnergyKeV))
      throw InputError(fileName, lineNumber,
                       "the energy " + number(*energy) + " keV must lie above 0 and up to 150 keV");
    // Energies must rise strictly, so a repeated energy is refused.
    if (!e.empty() && !(*energy > e.back()))
      throw InputError(fileName, lineNumber, "the energies must increase");
    // NaN fails too, because !(NaN >= 0) is true.
    if (!(*weight >= 0.0) || !std::isfinite(*weight))
      throw InputError(fileName, lineNumber, "the relative fluence must not be negative");
    e.push_back(*energy);
    w.push_back(*weight);
  }
  // source.csv_energies in the study wins over what the file's comments or header say.
  const std::optional<CsvEnergies> kind = energies ? energies : named;
  if (!kind) {
    throw InputError(fileName, 0,
                     "say whether the energies are bin centres or lower edges: "
                     "source.csv_energies = \"centres\" or \"lower_edges\" in the study");
  }
  if (e.empty())
    throw InputError(fileName, 0, "no spectrum lines");
  if (*kind == CsvEnergies::LowerEdges && e.size() < 2)
    throw InputError(fileName, 0, "lower bin edges need at least two lines (the bin width)");
  double sum = 0.0;
  for (double v : w)
    sum += v;
  if (!(sum > 0.0) || !std::isfinite(sum))
    throw InputError(fileName, 0, "the spectrum holds no photons (every fluence is zero)");
  StudySpectrum s;
  for (std::size_t i = 0; i < e.size(); ++i) {
    double energy = e[i];
    if (*kind == CsvEnergies::LowerEdges) {
      // The bin reaches to the next lower edge; the last bin is as wide as the one before.
      const double width = i + 1 < e.size() ? e[i + 1] - e[i] : e[i] - e[i - 1];
      energy = e[i] + width / 2;
      // Edges 140 and 150 give a last centre of 155 keV, which is refused.
      if (energy > HighestEnergyKeV) {
        throw InputError(fileName, 0,
                         "the last bin's centre " + number(energy) + " keV lies above 150 keV");
      }
    }
    // Weights are divided by the full sum, and zero-weight bins are then dropped without changing
    // the others.
    if (w[i] > 0.0)
      s.lines.push_back({energy, w[i] / sum});
  }
  s.description = "CSV " + fileName + " (energies as " +
                  (*kind == CsvEnergies::LowerEdges ? "lower bin edges" : "bin centres") + ")";
  return s;
}

StudySpectrum loadStudySpectrum(const Study& study) {
  StudySpectrum s;
  switch (study.spectrum) {
    case SpectrumKind::Mono:
      s.lines.push_back({study.energyKeV, 1.0});
      s.description = "mono-energetic " + number(study.energyKeV) + " keV";
      return s;
    case SpectrumKind::Csv:
      return parseCsvSpectrum(study.spectrumFile, readInputFile(study.spectrumFile),
                              study.csvEnergies);
    case SpectrumKind::ExchangeFile:
      break;
  }
  const SpectrumTable table = loadSpectrumTable(study.spectrumFile);
  s.header = table.header;
  // As the described run: bin 1 (0.5 keV) is never simulated; bins 2 .. NB - 1 at 0.5 ib keV.
  double sum = 0.0;
  // The bins are bounded both by the table's binLimit and by SpectrumBins.
  for (int32_t ib = 2; ib < table.binLimit && ib <= SpectrumBins; ++ib)
    sum += table.weight[ib];
  for (int32_t ib = 2; ib < table.binLimit && ib <= SpectrumBins; ++ib) {
    if (table.weight[ib] > 0.0f)
      s.lines.push_back({common::BinEnergyKeV(ib), table.weight[ib] / sum});
  }
  // Also reached when every weight in range is zero, since the sum is then 0 and no line is added.
  if (s.lines.empty())
    throw InputError(study.spectrumFile, 0, "the spectrum holds no photons above 0.5 keV");
  s.description = "exchange file " + study.spectrumFile;
  return s;
}

std::string dataFile(const std::string& name, const std::string& dataFolder) {
  // An explicit data folder always wins, even when the file is missing there; opening it later
  // reports the error.
  if (!dataFolder.empty())
    return (std::filesystem::path(dataFolder) / name).string();
  std::error_code error;
  if (std::filesystem::exists(name, error))
    return name;
  // Next comes the shipped data folder, when one is known. If the file is in neither place, the
  // bare name is returned so the read error names it.
  if (const auto shipped = common::ShippedDataFolder()) {
    const auto path = std::filesystem::path(*shipped) / name;
    if (std::filesystem::exists(path, error))
      return path.string();
  }
  return name;
}

Medium loadMedium(const std::string& stem, bool scatters, float highest,
                  const std::string& dataFolder) {
  Medium m;
  m.name = stem;
  // Prefers stem.mix and falls back to stem.ele only when the .mix is missing and the .ele exists;
  // otherwise the .mix path stays, so its read error names it.
  m.materialFile = dataFile(stem + ".mix", dataFolder);
  std::error_code error;
  if (!std::filesystem::exists(m.materialFile, error)) {
    const std::string element = dataFile(stem + ".ele", dataFolder);
    if (std::filesystem::exists(element, error))
      m.materialFile = element;
  }
  m.material = parseMaterialTable(m.materialFile, readInputFile(m.materialFile), StudyMaterialRows);
  // Fails when the material's table does not reach `highest`.
  checkMaterialCovers(m.material, highest, m.materialFile);
  // Only a medium that scatters loads stem.xfs; otherwise scatterFile and scatter stay empty.
  if (scatters) {
    m.scatterFile = dataFile(stem + ".xfs", dataFolder);
    m.scatter = loadScatterTable(m.scatterFile);
  }
  return m;
}

}  // namespace phantomrun::study
