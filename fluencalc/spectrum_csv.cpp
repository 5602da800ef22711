/*
 * Reads a two-column CSV spectrum text, line by line, into per-bin photon numbers on the
 * calculator's grid. It stops at the first bad row with a message that names the file and the
 * line. ReadSpectrumCsv loads the whole file and passes the text to ParseSpectrumCsv, which uses
 * the helpers to trim fields, parse numbers and build messages.
 */
#include "fluencalc/spectrum_csv.h"

#include <array>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "common/energy_grid.h"

namespace fluencalc {

namespace {

// A lower edge lies half a bin below the energy the bin stands for.
constexpr double kHalfBinKeV = 0.5 * common::kBinWidthKeV;
// How far an energy may lie from a bin's energy and still name it: far below the 0.001 keV of
// a table printed to three decimals, far above rounding.
constexpr double kEnergySlackKeV = 1e-6;

// Strips blanks, tabs and the CR of CR LF line ends; a line made only of these gives an empty
// view.
std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos)
    return {};
  const std::size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// The whole of `text` as a number, or nothing.
std::optional<double> WholeNumber(std::string_view text) {
  text = Trimmed(text);
  // from_chars takes no leading '+', so it is dropped here. The parse must consume the whole text,
  // so '0.5mm' or '' gives nothing.
  if (!text.empty() && text.front() == '+')
    text.remove_prefix(1);
  double value = 0.0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size())
    return std::nullopt;
  return value;
}

CsvSpectrumOutcome Problem(const std::string& name, int line, const std::string& what) {
  return {std::nullopt, name + ", line " + std::to_string(line) + ": " + what};
}

}  // namespace

CsvSpectrumOutcome ParseSpectrumCsv(std::string_view text, const std::string& name,
                                    BinEnergy position) {
  CsvSpectrum spectrum;
  // Indexed by bin number, so slot 0 is never used.
  std::array<bool, engine::kBinCount + 1> seen{};
  bool header_allowed = true;
  int line_number = 0;
  double total = 0.0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = Trimmed(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++line_number;
    // Blank and comment lines do not use up the one chance of a header.
    if (line.empty() || line.front() == '#')
      continue;
    const std::size_t comma = line.find(',');
    if (comma == std::string_view::npos || line.find(',', comma + 1) != std::string_view::npos)
      return Problem(name, line_number, "expected two columns, energy_keV,fluence");
    const std::optional<double> energy = WholeNumber(line.substr(0, comma));
    const std::optional<double> fluence = WholeNumber(line.substr(comma + 1));
    // Only the first data line with neither column a number counts as a header; if that line holds
    // one number, it is treated as a row and fails.
    if (header_allowed && !energy && !fluence) {  // column names
      header_allowed = false;
      continue;
    }
    header_allowed = false;
    if (!energy || !std::isfinite(*energy))
      return Problem(name, line_number, "the energy is not a number");
    if (!fluence || !std::isfinite(*fluence))
      return Problem(name, line_number, "the fluence is not a number");
    if (*fluence < 0.0)
      return Problem(name, line_number, "the fluence must not be negative");
    // A lower edge is moved up half a bin: 0.25 keV becomes 0.5 keV, which is bin 1.
    const double centre = *energy + (position == BinEnergy::LowerEdge ? kHalfBinKeV : 0.0);
    const double bins = centre / common::kBinWidthKeV;
    const double bin = std::round(bins);
    // For example, 10.3 keV gives 20.6 bins, which rounds to 21, but it lies 0.2 keV from 10.5 keV
    // and is refused; 10.5 keV gives exactly bin 21.
    if (std::abs(bins - bin) * common::kBinWidthKeV > kEnergySlackKeV || bin < 1.0 ||
        bin > engine::kBinCount) {
      std::ostringstream what;
      what << "the energy " << *energy << " keV does not fall on a bin of the 0.5 keV grid "
           << "(0.5 ... 150 keV at the bins' "
           << (position == BinEnergy::LowerEdge ? "lower edges 0.25 ... 149.75 keV" : "middles")
           << ")";
      return Problem(name, line_number, what.str());
    }
    const int i = static_cast<int>(bin);
    if (seen[i])
      return Problem(name, line_number, "the bin of this energy is given twice");
    seen[i] = true;
    spectrum.Photons[i] = *fluence;
    total += *fluence;
    // Rows of zero fluence do not raise TopBin.
    if (*fluence > 0.0 && i > spectrum.TopBin)
      spectrum.TopBin = i;
    ++spectrum.Rows;
  }
  // A sum of finite rows can still overflow to infinity, so that is refused along with a sum of 0.
  if (!(total > 0.0) || !std::isfinite(total))
    return {std::nullopt, name + ": the table holds no photons (no fluence above 0)"};
  return {spectrum, {}};
}

CsvSpectrumOutcome ReadSpectrumCsv(const std::string& path, BinEnergy position) {
  std::ifstream file(path, std::ios::binary);
  if (!file)
    return {std::nullopt, path + ": cannot be opened"};
  std::ostringstream text;
  text << file.rdbuf();
  // bad() catches a failure while reading. An empty file reads as empty text, which the parser
  // refuses for holding no photons.
  if (file.bad())
    return {std::nullopt, path + ": cannot be read"};
  return ParseSpectrumCsv(text.str(), path, position);
}

}  // namespace fluencalc
