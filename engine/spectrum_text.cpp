/*
 * Turns a calculated beam into readable text. DescribeBeam joins the conditions into one line, and
 * SpectrumCsv places that line in comment lines above a CSV of the display spectrum. Thicknesses
 * held in cm are shown in mm, and conditions go through NumberToText. CSV values use the shortest
 * text that reads back as the same double, so a reader recovers each normalised value exactly.
 */
#include "engine/spectrum_text.h"

#include <charconv>
#include <cstddef>

#include "common/energy_grid.h"
#include "engine/exchange_file.h"
#include "engine/number_format.h"

namespace engine {

namespace {

// Thicknesses are held in cm and described in mm.
constexpr double kMmPerCm = 10.0;

// The shortest text that reads back as the same double.
std::string ShortestText(double value) {
  // With no format or precision, std::to_chars writes the shortest round-tripping form; 64
  // characters hold any double, and no terminating null is written, so the string ends at
  // result.ptr.
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

}  // namespace

std::string DescribeBeam(const IrradiationConditions& c, const FilterSet& filters) {
  // Indexed directly by the rectification code 1..3; slot 0 is an unused empty entry.
  static const char* const kRectification[4] = {"", "constant potential", "3-phase 12-peak",
                                                "single-phase full-wave"};
  std::string line = NumberToText(c.TubeVoltage) + " kV " +
                     kRectification[static_cast<std::size_t>(c.RectificationMethod)] +
                     ", target angle " + NumberToText(c.TargetAngle) +
                     " degrees, inherent filtration " + NumberToText(c.InherentFilter * kMmPerCm) +
                     " mm Al, added " + NumberToText(c.AluminumFilter * kMmPerCm) + " mm Al + " +
                     NumberToText(c.CopperFilter * kMmPerCm) + " mm Cu, optional filters: ";
  // Optional filters follow as "name thickness mm" joined by ", ", e.g. a slot holding 0.02 cm of
  // Lead reads "Lead 0.2 mm".
  if (filters.Count() == 0)
    return line + "none";
  for (int k = 1; k <= filters.Count(); ++k) {
    line += (k > 1 ? ", " : "") + filters.Slot(k).Name + " " +
            NumberToText(filters.Slot(k).Thickness * kMmPerCm) + " mm";
  }
  return line;
}

std::string SpectrumCsv(std::string_view producer, const std::string& beam,
                        const SpectrumResult& result) {
  static const char* const kColumn[4] = {"", "relative_photon_number", "relative_exposure",
                                         "relative_energy"};
  static const char* const kMeaning[4] = {
      "", "photon number per 0.5 keV bin",
      "exposure per 0.5 keV bin (photon number x energy x energy absorption of air)",
      "energy fluence per 0.5 keV bin (photon number x energy)"};
  // The display quantity 1..3 picks the column name and its meaning from the tables above.
  const auto q = static_cast<std::size_t>(result.Quantity);
  // Every value is divided by this sum over bins 1..300, so the written column adds up to 1.
  double sum = 0.0;
  for (int i = 1; i <= kBinCount; ++i)
    sum += result.Display[i];
  const std::string end = kLineEnd;
  std::string text = "# " + std::string(producer) + end + "# beam: " + beam + end + "# " +
                     kColumn[q] + ": " + kMeaning[q] +
                     ", normalised to a sum of 1 over the 300 bins" + end + "energy_keV," +
                     kColumn[q] + end;
  // Bin i stands for 0.5*i keV, so bin 3 writes the energy "1.5".
  for (int i = 1; i <= kBinCount; ++i)
    text +=
        NumberToText(common::BinEnergyKeV(i)) + "," + ShortestText(result.Display[i] / sum) + end;
  return text;
}

}  // namespace engine
