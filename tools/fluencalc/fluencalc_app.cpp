/*
 * Runs the fluencalc command. It turns the arguments into typed texts and options, loads the
 * attenuation table, fills the optional filter slots from material files and, when asked, matches
 * the inherent filtration to a measured HVL. It then calculates the spectrum, writes the exchange
 * file, prints the HVLs and beam-quality figures, and can also write a CSV. Steps run in that
 * order, and the first failure ends the run with its exit code, so later files are not written.
 */
#include "tools/fluencalc/fluencalc_app.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <ostream>

#include "calculator/editions/texts.h"
#include "common/energy_grid.h"
#include "common/file_replace.h"
#include "engine/attenuation_table.h"
#include "engine/calculation.h"
#include "engine/exchange_file.h"
#include "engine/filtration.h"
#include "engine/material_file.h"
#include "engine/number_format.h"
#include "engine/text_number.h"

namespace fluencalc {

namespace {

using engine::Outcome;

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

// Typed millimetres to the centimetres the model works in.
constexpr double kCmPerMm = 0.1;
// The figures beyond the boxes print the aluminium HVLs (cm) in mm.
constexpr double kMmPerCm = 10.0;

// Numbers stay as the text the user typed, so the engine parses them exactly as it parses the
// window's boxes.
struct Options {
  // The calculator window's start-up texts unless given.
  engine::TypedConditions Typed = engine::StartUpConditions();
  engine::Rectification Rectification = engine::Rectification::ConstantPotential;
  // ParseOptions keeps this to at most engine::kFilterSlots entries; the thickness text is only
  // checked in StoreFilters.
  std::vector<std::pair<std::string, std::string>> Filters;  // file, thickness text (mm)
  // After parsing, at most one of these is set.
  std::optional<std::string> MatchAluminum, MatchCopper;
  engine::DisplayQuantity Quantity = engine::DisplayQuantity::PhotonNumber;
  bool Japanese = false;
  std::optional<std::string> Csv;
  bool Help = false;
};

// Parses the command line; false with `problem` set when it is wrong.
bool ParseOptions(const std::vector<std::string>& args, Options& o, std::string& problem) {
  // Every option except --help takes the next argument as its value. A repeated option overwrites
  // the earlier one, except --filter, which appends.
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& name = args[i];
    if (name == "--help" || name == "-h") {
      o.Help = true;
      continue;
    }
    // When the last argument has no value, a name starting with "--" gives "needs a value" and
    // anything else gives "unknown argument". For example, a trailing "--kv" reports "--kv needs a
    // value".
    if (i + 1 >= args.size()) {
      problem = name.rfind("--", 0) == 0 ? name + " needs a value" : "unknown argument " + name;
      return false;
    }
    // Skipping the value keeps it from being read as an option. A value may itself start with
    // "--": "--kv --angle" sets the voltage text to "--angle".
    const std::string& value = args[++i];
    if (name == "--kv") {
      o.Typed.TubeVoltage = value;
    } else if (name == "--angle") {
      o.Typed.TargetAngle = value;
    } else if (name == "--inherent") {
      o.Typed.InherentFilter = value;
    } else if (name == "--al") {
      o.Typed.AluminumFilter = value;
    } else if (name == "--cu") {
      o.Typed.CopperFilter = value;
    } else if (name == "--rectification") {
      if (value == "constant") {
        o.Rectification = engine::Rectification::ConstantPotential;
      } else if (value == "three-phase") {
        o.Rectification = engine::Rectification::ThreePhase12Peak;
      } else if (value == "single-phase") {
        o.Rectification = engine::Rectification::SinglePhaseFullWave;
      } else {
        problem = "--rectification must be constant, three-phase or single-phase";
        return false;
      }
    } else if (name == "--filter") {
      // Splitting at the last colon lets the file name contain colons: "a:b.mix:0.5" gives file
      // "a:b.mix" and thickness "0.5". An empty file or an empty thickness is rejected.
      const std::size_t colon = value.rfind(':');
      if (colon == std::string::npos || colon == 0 || colon + 1 == value.size()) {
        problem = "--filter needs FILE:MM, e.g. Gd2O2S.mix:0.5";
        return false;
      }
      // Checked before adding, so the fourth --filter fails and the first three are kept.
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
        o.Quantity = engine::DisplayQuantity::PhotonNumber;
      } else if (value == "exposure") {
        o.Quantity = engine::DisplayQuantity::Exposure;
      } else if (value == "energy") {
        o.Quantity = engine::DisplayQuantity::Energy;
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
  // Checked after the loop, so this works whatever order the options came in.
  if (o.MatchAluminum && o.MatchCopper) {
    problem = "--match-al and --match-cu exclude each other";
    return false;
  }
  // Only one of the two can be set here. An empty measured value such as --match-al "" is refused
  // before any file is read.
  const std::optional<std::string>& measured = o.MatchAluminum ? o.MatchAluminum : o.MatchCopper;
  if (measured && measured->empty()) {
    problem = "input the measured HVL (--match-al / --match-cu is empty)";
    return false;
  }
  return true;
}

// The wording of fluencalc's messages: its console speaks English whatever the edition of the
// exchange-file header.
std::string Describe(const engine::Failure& failure) {
  return editions::DescribeFailure(editions::EnglishTexts().Failures, failure);
}

// Fills the optional filter slots as the filter dialog does: read the file, then store its
// name, thickness in cm and attenuation in the next slot.
bool StoreFilters(engine::FilterSet& filters, const Options& o, std::string& problem) {
  // Slots fill in command-line order. If one filter fails, the slots already filled stay in
  // `filters`, but Run then exits.
  for (const auto& [file, thickness_text] : o.Filters) {
    // Only finiteness is checked here, so zero and negative thicknesses pass on to the engine. For
    // example, 0.5 mm is stored as 0.05 cm.
    const double thickness_mm = engine::TextToNumber(thickness_text);
    if (!std::isfinite(thickness_mm)) {
      problem = "thickness '" + thickness_text + "' of " + file + " is not a finite number";
      return false;
    }
    // The material file is read only after its thickness text has been accepted.
    const engine::Outcome<engine::MaterialFile> material = engine::ReadMaterialFile(file);
    if (!material) {
      problem = Describe(material.Problem());
      return false;
    }
    filters.Add({material.Value().Name, thickness_mm * kCmPerMm,
                 engine::OptionalFilterAttenuation(material.Value())});
  }
  return true;
}

// std::to_chars without a precision writes the shortest text that reads back as the same double.
std::string ShortestText(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

bool WriteCsv(const std::string& file, const engine::SpectrumResult& result, std::string& problem) {
  // This array is indexed by the numeric value of result.Quantity to pick the header name of the
  // value column.
  static const char* const kColumn[4] = {"", "relative_photon_number", "relative_exposure",
                                         "relative_energy"};
  std::string text = std::string("energy_keV,") +
                     kColumn[static_cast<std::size_t>(result.Quantity)] + engine::kLineEnd;
  // One line per grid bin, 1 through kBinCount: the energy in the engine's number text, then the
  // value in shortest round-trip form, each line ending in engine::kLineEnd.
  for (int i = 1; i <= engine::kBinCount; ++i) {
    text += engine::NumberToText(common::BinEnergyKeV(i)) + "," + ShortestText(result.Display[i]) +
            engine::kLineEnd;
  }
  // ReplaceFileContents returns an error message when it fails, and that message becomes
  // `problem`.
  if (auto error = common::ReplaceFileContents(file, text)) {
    problem = std::move(*error);
    return false;
  }
  return true;
}

// A missing value prints as the same not-found text the HVL boxes use.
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

  // The table is loaded before any material file, so a missing Mus-KV.dat is reported first, with
  // exit status 1.
  const Outcome<engine::Coefficients> table = engine::LoadAttenuationTable();
  if (!table) {
    err << "fluencalc: " << Describe(table.Problem()) << "\n";
    return kExitFailure;
  }
  const engine::Coefficients& coefficients = table.Value();
  engine::FilterSet filters;
  if (!StoreFilters(filters, o, problem)) {
    err << "fluencalc: " << problem << "\n";
    return kExitFailure;
  }

  // Matching first, as the window does when "Matching to" is checked: the matched filtration
  // replaces the typed one, as shown in the inherent-filtration box, and the calculation reads
  // it back from there.
  engine::TypedConditions typed = o.Typed;
  // The typed texts are read once here. This is all the calculation uses when no matching is
  // requested.
  engine::IrradiationConditions conditions = engine::ReadConditions(typed, o.Rectification);
  const std::optional<std::string>& measured = o.MatchAluminum ? o.MatchAluminum : o.MatchCopper;
  if (measured) {
    const engine::Absorber absorber =
        o.MatchAluminum ? engine::Absorber::Aluminum : engine::Absorber::Copper;
    const Outcome<engine::MatchedFiltration> matched =
        engine::MatchInherentFiltration(conditions, filters, coefficients, absorber, *measured);
    if (!matched) {
      err << "fluencalc: " << Describe(matched.Problem()) << "\n";
      return kExitFailure;
    }
    // The run restarts from the texts as ReadConditions left them. The inherent filtration is
    // replaced only when matching produced a value. Reading the conditions again then makes the
    // calculation use the matched filtration.
    typed = conditions.Texts;
    if (matched.Value().InherentFilterMm)
      typed.InherentFilter = engine::MatchedFiltrationText(*matched.Value().InherentFilterMm);
    conditions = engine::ReadConditions(typed, o.Rectification);
  }

  const Outcome<engine::SpectrumResult> outcome =
      engine::CalculateSpectrum(conditions, filters, coefficients, o.Quantity);
  if (!outcome) {
    err << "fluencalc: " << Describe(outcome.Problem()) << "\n";
    return kExitFailure;
  }
  const engine::SpectrumResult& result = outcome.Value();
  const editions::EditionTexts& edition =
      o.Japanese ? editions::JapaneseTexts() : editions::EnglishTexts();
  const engine::ExchangeHeader header =
      engine::BuildExchangeHeader(edition.Header, conditions, filters);
  // The header follows the chosen edition (Shift-JIS for ja), while console messages stay in
  // English through Describe.
  if (const std::optional<engine::Failure> unwritten =
          engine::WriteExchangeFile(engine::kExchangeFile, header, edition.Header.ShiftJis,
                                    result.Photons, result.PhotonSum, result.PhotonPeak)) {
    err << "fluencalc: " << Describe(*unwritten) << "\n";
    return kExitFailure;
  }

  // The second HVL, homogeneity and mean energy come from the calculated photon spectrum in
  // aluminium. ComputeBeamQuality gives HVLs in cm.
  const engine::BeamQuality quality = engine::ComputeBeamQuality(
      coefficients, result.Photons, conditions.TubeVoltage, engine::Absorber::Aluminum);
  std::optional<double> second_hvl_mm;
  // Left empty when no second HVL was found, so Figure prints the not-found text.
  if (quality.SecondHvl)
    second_hvl_mm = *quality.SecondHvl * kMmPerCm;

  const std::string hvl_al = engine::HvlText(result.HvlAluminumMm);
  const std::string hvl_cu = engine::HvlText(result.HvlCopperMm);
  if (measured) {
    // After matching, conditions.Texts holds the matched filtration text, so the printed value is
    // the one that was used.
    out << "Matched inherent filtration: " << conditions.Texts.InherentFilter << " mm Al\n";
  }
  out << "HVL: " << hvl_al << " mm Al\n";
  out << "HVL: " << hvl_cu << " mm Cu\n";
  out << "Second HVL: " << Figure(second_hvl_mm, engine::kPatternHvl) << " mm Al\n";
  out << "Homogeneity coefficient: " << Figure(quality.Homogeneity, "0.000") << "\n";
  out << "Mean photon energy (exposure-weighted): " << Figure(quality.MeanEnergy, "##0.00")
      << " keV\n";
  out << "Wrote " << engine::kExchangeFile << "\n";
  // This is only a note: the run still ends with exit status 0.
  if (!result.HvlAluminumMm || !result.HvlCopperMm) {
    err << "fluencalc: note: an HVL could not be found within 30 mm Al / 10 mm Cu; shown as "
        << engine::kHvlNotFoundText << "\n";
  }

  // The CSV is written last. If it fails, the exit status is 1 even though the exchange file has
  // already been written and the figures printed.
  if (o.Csv) {
    if (!WriteCsv(*o.Csv, result, problem)) {
      err << "fluencalc: " << problem << "\n";
      return kExitFailure;
    }
    out << "Wrote " << *o.Csv << "\n";
  }
  return kExitSuccess;
}

}  // namespace fluencalc
