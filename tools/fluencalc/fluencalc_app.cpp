#include "tools/fluencalc/fluencalc_app.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <ostream>

#include "calculator/editions/edition.h"
#include "engine/attenuation_table.h"
#include "engine/calculation.h"
#include "engine/exchange_file.h"
#include "engine/file_replace.h"
#include "engine/filtration.h"
#include "engine/material_file.h"
#include "engine/number_format.h"
#include "engine/text_number.h"
#include "tools/fluencalc/headless_window.h"

namespace fluencalc {

namespace {

constexpr const char* kUsage =
    R"(Usage: fluencalc [options]

Calculates an X-ray tube spectrum exactly as the calculator's Calculate button does, in the
current directory: reads Mus-KV.dat (and the material files of --filter), writes B_FLUEN.dat and
prints the half-value layers. Values are taken as typed text, as the window's boxes take them.

Irradiation conditions (defaults: the window's start-up texts)
  --kv TEXT            tube voltage in kV (limited to 20 ... 150)       default 100
  --angle TEXT         target angle in degrees                          default 12
  --inherent TEXT      inherent filtration in mm Al equivalent          default 2.5
  --al TEXT            added aluminium filter in mm                     default 0
  --cu TEXT            added copper filter in mm                        default 0
  --rectification constant|three-phase|single-phase                     default constant
  --filter FILE:MM     optional filter: a material file (.mix/.ele) and its thickness in mm;
                       up to three, filling slots 1, 2, 3 in the order given

Matching (search the inherent filtration that gives a measured HVL, then calculate)
  --match-al MM        measured HVL in mm Al
  --match-cu MM        measured HVL in mm Cu

Output
  --quantity photon|exposure|energy   quantity of the --csv spectrum     default photon
  --edition en|ja      language of the B_FLUEN.dat header (ja: Shift-JIS) default en
  --csv FILE           write the displayed spectrum: energy in keV and value, with a header row
  --help               show this text

Printed: the HVL boxes (mm Al, mm Cu), the matched inherent filtration when matching, the
second HVL in Al, the homogeneity coefficient (first / second HVL) and the exposure-weighted mean
photon energy. An HVL that cannot be found within 30 mm Al / 10 mm Cu is printed as -----.

Exit status: 0 success, 1 the calculation or an input file failed, 2 wrong command line.
)";

struct Options {
  std::string Kv = "100", Angle = "12", Inherent = "2.5", Aluminum = "0", Copper = "0";
  int Rectification = 1;
  std::vector<std::pair<std::string, std::string>> Filters;  // file, thickness text (mm)
  std::optional<std::string> MatchAluminum, MatchCopper;
  int Quantity = engine::kPhotonNumber;
  bool Japanese = false;
  std::optional<std::string> Csv;
  bool Help = false;
};

// Parses the command line; false with `problem` set when it is wrong.
bool ParseOptions(const std::vector<std::string>& args, Options& o, std::string& problem) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& name = args[i];
    if (name == "--help" || name == "-h") {
      o.Help = true;
      continue;
    }
    if (i + 1 >= args.size()) {
      problem = name.rfind("--", 0) == 0 ? name + " needs a value" : "unknown argument " + name;
      return false;
    }
    const std::string& value = args[++i];
    if (name == "--kv") {
      o.Kv = value;
    } else if (name == "--angle") {
      o.Angle = value;
    } else if (name == "--inherent") {
      o.Inherent = value;
    } else if (name == "--al") {
      o.Aluminum = value;
    } else if (name == "--cu") {
      o.Copper = value;
    } else if (name == "--rectification") {
      if (value == "constant") {
        o.Rectification = 1;
      } else if (value == "three-phase") {
        o.Rectification = 2;
      } else if (value == "single-phase") {
        o.Rectification = 3;
      } else {
        problem = "--rectification must be constant, three-phase or single-phase";
        return false;
      }
    } else if (name == "--filter") {
      const std::size_t colon = value.rfind(':');
      if (colon == std::string::npos || colon == 0 || colon + 1 == value.size()) {
        problem = "--filter needs FILE:MM, e.g. Gd2O2S.mix:0.5";
        return false;
      }
      if (o.Filters.size() == engine::kFilterSlots) {
        problem = "at most three --filter options";
        return false;
      }
      o.Filters.emplace_back(value.substr(0, colon), value.substr(colon + 1));
    } else if (name == "--match-al") {
      o.MatchAluminum = value;
    } else if (name == "--match-cu") {
      o.MatchCopper = value;
    } else if (name == "--quantity") {
      if (value == "photon") {
        o.Quantity = engine::kPhotonNumber;
      } else if (value == "exposure") {
        o.Quantity = engine::kExposure;
      } else if (value == "energy") {
        o.Quantity = engine::kEnergy;
      } else {
        problem = "--quantity must be photon, exposure or energy";
        return false;
      }
    } else if (name == "--edition") {
      if (value != "en" && value != "ja") {
        problem = "--edition must be en or ja";
        return false;
      }
      o.Japanese = value == "ja";
    } else if (name == "--csv") {
      o.Csv = value;
    } else {
      problem = "unknown option " + name;
      return false;
    }
  }
  if (o.MatchAluminum && o.MatchCopper) {
    problem = "--match-al and --match-cu exclude each other";
    return false;
  }
  const std::optional<std::string>& measured = o.MatchAluminum ? o.MatchAluminum : o.MatchCopper;
  if (measured && measured->empty()) {
    problem = "input the measured HVL (--match-al / --match-cu is empty)";
    return false;
  }
  return true;
}

// Fills the optional filter slots as the filter dialog does: advance the count, read the file,
// take its name, store its attenuation, then the thickness in cm.
bool StoreFilters(engine::SharedState& state, const Options& o, std::string& problem) {
  for (const auto& [file, thickness_text] : o.Filters) {
    const double thickness_mm = engine::TextToNumber(thickness_text);
    if (!std::isfinite(thickness_mm)) {
      problem = "thickness '" + thickness_text + "' of " + file + " is not a finite number";
      return false;
    }
    engine::MaterialFile material;
    if (!engine::ReadMaterialFile(file, material, problem))
      return false;
    state.FilterCount = state.FilterCount + 1;
    const int slot = state.FilterCount;
    state.FilterName[slot] = material.Name;
    engine::StoreOptionalFilter(state, material, slot);
    state.FilterThickness[slot] = thickness_mm * 0.1;
  }
  return true;
}

std::string ShortestText(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

bool WriteCsv(const std::string& file, const engine::SharedState& state, int quantity,
              std::string& problem) {
  static const char* const kColumn[4] = {"", "relative_photon_number", "relative_exposure",
                                         "relative_energy"};
  std::string text = std::string("energy_keV,") + kColumn[quantity] + engine::kLineEnd;
  for (int i = 1; i <= engine::kBinCount; ++i) {
    text += engine::NumberToText(engine::kBinWidthKeV * i) + "," + ShortestText(state.Spectrum[i]) +
            engine::kLineEnd;
  }
  return engine::ReplaceFileContents(file, text, problem);
}

std::string Figure(const std::optional<double>& value, std::string_view pattern) {
  return value ? engine::FormatNumber(*value, pattern) : std::string(engine::kHvlNotFoundText);
}

}  // namespace

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Options o;
  std::string problem;
  if (!ParseOptions(args, o, problem)) {
    err << "fluencalc: " << problem << " (see fluencalc --help)\n";
    return kExitUsage;
  }
  if (o.Help) {
    out << kUsage;
    return kExitSuccess;
  }

  // The window's start-up: photon number, the table, an empty filter set, the options.
  engine::SharedState state;
  state.DisplayQuantity = engine::kPhotonNumber;
  if (!engine::LoadAttenuationTable(state, problem)) {
    err << "fluencalc: " << problem << "\n";
    return kExitFailure;
  }
  state.RectificationCode = o.Rectification;
  if (!StoreFilters(state, o, problem)) {
    err << "fluencalc: " << problem << "\n";
    return kExitFailure;
  }
  state.DisplayQuantity = o.Quantity;

  const editions::Edition& edition = o.Japanese ? editions::Japanese() : editions::English();
  HeadlessWindow window(edition.Header);
  window.SetText("Text1", o.Kv);
  window.SetText("Text5", o.Angle);
  window.SetText("Text2", o.Inherent);
  window.SetText("Text3", o.Aluminum);
  window.SetText("Text4", o.Copper);

  // Calculate: the spectrum is emptied, then the calculation or the matching runs.
  for (int i = 1; i <= engine::kBinCount; ++i)
    state.Spectrum[i] = 0.0;
  bool done = false;
  if (o.MatchAluminum || o.MatchCopper) {
    state.MatchingMode = 1;
    window.SetText("Text13", o.MatchAluminum ? *o.MatchAluminum : *o.MatchCopper);
    done = o.MatchAluminum ? engine::MatchHvlAluminum(state, window)
                           : engine::MatchHvlCopper(state, window);
  } else {
    done = engine::CalculateSpectrum(state, window);
  }
  if (!done) {
    err << "fluencalc: " << window.Failure() << "\n";
    return kExitFailure;
  }

  const engine::BeamQuality quality = engine::ComputeBeamQuality(
      state, state.PhotonSpectrum, state.TubeVoltage, engine::Absorber::Aluminum, state.HvlWork);
  std::optional<double> second_hvl_mm;
  if (quality.SecondHvl)
    second_hvl_mm = *quality.SecondHvl * 10;

  if (o.MatchAluminum || o.MatchCopper) {
    out << "Matched inherent filtration: " << window.Text("Text2") << " mm Al\n";
  }
  out << "HVL: " << window.Text("Text9") << " mm Al\n";
  out << "HVL: " << window.Text("Text8") << " mm Cu\n";
  out << "Second HVL: " << Figure(second_hvl_mm, engine::kPatternHvl) << " mm Al\n";
  out << "Homogeneity coefficient: " << Figure(quality.Homogeneity, "0.000") << "\n";
  out << "Mean photon energy (exposure-weighted): " << Figure(quality.MeanEnergy, "##0.00")
      << " keV\n";
  out << "Wrote " << engine::kExchangeFile << "\n";
  if (window.Text("Text9") == engine::kHvlNotFoundText ||
      window.Text("Text8") == engine::kHvlNotFoundText) {
    err << "fluencalc: note: an HVL could not be found within 30 mm Al / 10 mm Cu; shown as "
        << engine::kHvlNotFoundText << "\n";
  }

  if (o.Csv) {
    if (!WriteCsv(*o.Csv, state, o.Quantity, problem)) {
      err << "fluencalc: " << problem << "\n";
      return kExitFailure;
    }
    out << "Wrote " << *o.Csv << "\n";
  }
  return kExitSuccess;
}

}  // namespace fluencalc
