/*
 * Runs fluencalc, the command-line form of the calculator's Calculate button. The options are
 * parsed as text, checked, and then either the --spectrum table path runs or the model path does.
 * On the model path, typing warnings come first, then output-folder checks, the attenuation table,
 * the optional filters, the optional HVL matching, the spectrum, the domain warnings, the exchange
 * file and finally the CSV. Every check and every --strict stop comes before the first file is
 * written. Failures print through Fail and give kExitFailure, command-line problems give
 * kExitUsage.
 */
#include "fluencalc/fluencalc_app.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>
#include <ostream>

#include "calculator/editions/texts.h"
#include "cli/command_line.h"
#include "common/file_replace.h"
#include "engine/attenuation_table.h"
#include "engine/calculation.h"
#include "engine/exchange_file.h"
#include "engine/filtration.h"
#include "engine/material_file.h"
#include "engine/number_format.h"
#include "engine/spectrum_text.h"
#include "engine/text_number.h"
#include "fluencalc/beam_report.h"
#include "fluencalc/spectrum_csv.h"

namespace fluencalc {

namespace {

namespace fs = std::filesystem;
using engine::Outcome;

constexpr const char* kProgram = "fluencalc";

constexpr const char* kDescription =
    "Calculates an X-ray tube spectrum exactly as the calculator's Calculate button does: reads "
    "Mus-KV.dat (and the material files of --filter), writes B_FLUEN.dat in the current "
    "directory and prints the beam and its quality figures. Values are taken as typed text, as "
    "the window's boxes take them; a text that is not wholly a number, a limited tube voltage, a "
    "negative thickness or an unphysical target angle is warned about on standard error.";

constexpr const char* kFooter =
    R"(Printed: the beam computed (one line), the half-value layers in Al and Cu as the window's
boxes show them, the second HVL and the homogeneity coefficient (first / second HVL) in Al and
Cu, the effective energy (the mono-energetic energy with the same first HVL in Al), and the
mean photon energy weighted by photon fluence and by exposure. The HVLs are those of the
exposure (air kerma) behind the absorber. An HVL that cannot be found within 30 mm Al / 10 mm Cu
is printed as -----. The air-kerma HVL divides every exposure weight by the same sum; the
calculator's HVL leaves the weights of 5.5 ... 10 keV on the spectrum's own scale, so the two
differ for lightly filtered beams: a difference above 1 % is warned about on standard error.

With --spectrum, the figures are those of a photon spectrum read from a CSV table (energy in keV,
relative photon fluence per 0.5 keV bin), computed as for a calculated beam; nothing is written.

Exit status: 0 success, 1 the calculation, an input file or an output file failed, 2 wrong
command line (or, with --strict, a warning).)";

// Typed millimetres to the centimetres the model works in, and back for the aluminium HVL of a
// spectrum table.
constexpr double kCmPerMm = 0.1;
// Turns the aluminium HVL of a spectrum table from cm into the mm the report shows.
constexpr double kMmPerCm = 10.0;
// The target angle is measured between the anode face and the central ray: only angles strictly
// between 0 and 90 degrees let X-rays leave the anode towards the patient.
constexpr double kLowestAngle = 0.0;
// Both bounds are exclusive: a typed 0 or 90 draws a warning.
constexpr double kHighestAngle = 90.0;

// One --filter, split at its last colon. The thickness stays the typed text until StoreFilters
// reads it.
struct FilterOption {
  std::string File;
  std::string Thickness;  // mm, as typed
};

// Conditions are kept as typed strings, so numbers are read later the way the window reads its
// boxes.
struct Options {
  // The calculator window's start-up texts unless given.
  engine::TypedConditions Typed = engine::StartUpConditions();
  // These names and QuantityName are limited by IsMember checks at parse time.
  std::string RectificationName = "constant";
  std::vector<std::string> FilterTexts;  // FILE:MM
  std::vector<FilterOption> Filters;
  std::optional<std::string> MatchAluminum, MatchCopper;
  std::string QuantityName = "photon";
  std::string Edition = "en";
  std::string Out = engine::kExchangeFile;
  // When this is not set, data files are taken relative to the working directory (see InData).
  std::optional<std::string> Data;
  std::optional<std::string> Csv;
  std::optional<std::string> Spectrum;
  std::string SpectrumEnergies = "centre";
  bool Strict = false;
};

// An unknown name falls back to constant potential. The parser's member check means only the three
// listed names arrive here.
engine::Rectification RectificationOf(const std::string& name) {
  if (name == "three-phase")
    return engine::Rectification::ThreePhase12Peak;
  if (name == "single-phase")
    return engine::Rectification::SinglePhaseFullWave;
  return engine::Rectification::ConstantPotential;
}

// Same fallback rule as RectificationOf: any name other than exposure or energy gives photon
// number.
engine::DisplayQuantity QuantityOf(const std::string& name) {
  if (name == "exposure")
    return engine::DisplayQuantity::Exposure;
  if (name == "energy")
    return engine::DisplayQuantity::Energy;
  return engine::DisplayQuantity::PhotonNumber;
}

// Declares the options on `app`; the values land in `o`.
void DeclareOptions(CLI::App& app, Options& o) {
  // The condition options take TEXT, not a number type, so a text such as "80kV" gets through
  // parsing and is reported by TypingWarnings instead of being rejected.
  app.footer(kFooter);
  const std::string conditions = "Irradiation conditions (default: the window's start-up texts)";
  app.add_option("--kv", o.Typed.TubeVoltage, "Tube voltage in kV, limited to 20 ... 150")
      ->type_name("TEXT")
      ->group(conditions)
      ->default_str(o.Typed.TubeVoltage);
  app.add_option("--angle", o.Typed.TargetAngle, "Target angle in degrees")
      ->type_name("TEXT")
      ->group(conditions)
      ->default_str(o.Typed.TargetAngle);
  app.add_option("--inherent", o.Typed.InherentFilter, "Inherent filtration in mm Al equivalent")
      ->type_name("TEXT")
      ->group(conditions)
      ->default_str(o.Typed.InherentFilter);
  app.add_option("--al", o.Typed.AluminumFilter, "Added aluminium filter in mm")
      ->type_name("TEXT")
      ->group(conditions)
      ->default_str(o.Typed.AluminumFilter);
  app.add_option("--cu", o.Typed.CopperFilter, "Added copper filter in mm")
      ->type_name("TEXT")
      ->group(conditions)
      ->default_str(o.Typed.CopperFilter);
  app.add_option("--rectification", o.RectificationName, "Rectification method")
      ->check(CLI::IsMember({"constant", "three-phase", "single-phase"}))
      ->group(conditions)
      ->default_str(o.RectificationName);
  // Each --filter takes exactly one FILE:MM argument, and every repeat is kept in order. Splitting
  // and the slot limit are handled by CheckOptions.
  app.add_option("--filter", o.FilterTexts,
                 "Optional filter: a material file (.mix/.ele) and its thickness in mm; up to "
                 "three, filling slots 1, 2, 3 in the order given")
      ->type_name("FILE:MM")
      ->allow_extra_args(false)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
      ->group(conditions);

  const std::string matching =
      "Matching (search the inherent filtration that gives a measured HVL, then calculate)";
  auto* al = app.add_option("--match-al", o.MatchAluminum, "Measured HVL in mm Al")
                 ->type_name("MM")
                 ->group(matching);
  // --match-cu excludes --match-al, so at most one measured HVL reaches the rest of the run.
  app.add_option("--match-cu", o.MatchCopper, "Measured HVL in mm Cu")
      ->type_name("MM")
      ->group(matching)
      ->excludes(al);

  const std::string files = "Files";
  // Only the attenuation table and relative --filter paths use this folder. --out and --csv do
  // not.
  app.add_option("--data", o.Data,
                 "Folder of Mus-KV.dat and of the material files of --filter (default: the "
                 "current directory)")
      ->type_name("DIR")
      ->group(files);
  app.add_option("--out", o.Out, "The exchange file to write")
      ->type_name("FILE")
      ->group(files)
      ->default_str(o.Out);
  app.add_option("--csv", o.Csv,
                 "Also write the spectrum in the --quantity as CSV: comment lines with the "
                 "conditions, then energy in keV and value, normalised to a sum of 1")
      ->type_name("FILE")
      ->group(files);
  app.add_option("--quantity", o.QuantityName, "Quantity of the --csv spectrum")
      ->check(CLI::IsMember({"photon", "exposure", "energy"}))
      ->group(files)
      ->default_str(o.QuantityName);
  app.add_option("--edition", o.Edition,
                 "Language of the exchange-file header (ja: Japanese in Shift-JIS)")
      ->check(CLI::IsMember({"en", "ja"}))
      ->group(files)
      ->default_str(o.Edition);

  const std::string table = "A spectrum from a table instead of the model";
  app.add_option("--spectrum", o.Spectrum,
                 "Print the quality figures of the photon spectrum in this CSV file: energy_keV,"
                 "fluence per 0.5 keV bin; '#' lines and a header line are skipped")
      ->type_name("FILE")
      ->group(table);
  app.add_option("--spectrum-energies", o.SpectrumEnergies,
                 "What the energy column of --spectrum gives: the bins' middles or lower edges")
      ->check(CLI::IsMember({"centre", "lower"}))
      ->group(table)
      ->default_str(o.SpectrumEnergies);

  // TypingWarnings, HvlDomainWarnings and the negative-matching warning all honour this flag.
  app.add_flag("--strict", o.Strict,
               "Treat every warning as an error: exit status 2 before anything is written");
}

// Splits the --filter texts and checks what the parser cannot; the problem when wrong.
std::optional<std::string> CheckOptions(Options& o) {
  // The split uses the last colon, so a file name that holds a colon stays whole. "Gd2O2S.mix:0.5"
  // gives "Gd2O2S.mix" and "0.5". Both ":0.5" and "a.mix:" are rejected.
  for (const std::string& text : o.FilterTexts) {
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size())
      return "--filter needs FILE:MM, e.g. Gd2O2S.mix:0.5 (got '" + text + "')";
    o.Filters.push_back({text.substr(0, colon), text.substr(colon + 1)});
  }
  if (o.Filters.size() > static_cast<std::size_t>(engine::kFilterSlots))
    return "at most three --filter options";
  // This picks whichever measured HVL was given; the excludes rule keeps it from being both.
  const std::optional<std::string>& measured = o.MatchAluminum ? o.MatchAluminum : o.MatchCopper;
  if (measured && measured->empty())
    return "input the measured HVL (--match-al / --match-cu is empty)";
  std::error_code ignored;
  // Both paths are made absolute and weakly canonical, so "out.dat" and "./out.dat" count as the
  // same file.
  if (o.Csv && fs::weakly_canonical(fs::absolute(*o.Csv), ignored) ==
                   fs::weakly_canonical(fs::absolute(o.Out), ignored))
    return "--csv and --out name the same file";
  return std::nullopt;
}

// Whether `text` is wholly one number, as the window reads it: blanks around it are allowed.
bool WhollyANumber(std::string_view text) {
  // Only spaces and tabs are trimmed. An empty or all-blank text is not a number.
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos)
    return false;
  const std::size_t last = text.find_last_not_of(" \t");
  const std::string_view number = text.substr(first, last - first + 1);
  // The trimmed text counts as a number only if the number prefix covers all of it.
  return engine::NumberPrefixLength(number) == number.size();
}

std::string Quoted(const std::string& text) {
  return "'" + text + "'";
}

// The typing mistakes of the command line: texts that are not wholly a number, negative
// thicknesses, an unphysical target angle, a limited tube voltage. Each names the option, the
// text and the value used.
std::vector<std::string> TypingWarnings(const Options& o) {
  // Each check only adds a warning; the value read from the text is still the one the calculation
  // uses.
  std::vector<std::string> warnings;
  auto number = [&](const std::string& option, const std::string& text) {
    // The text is converted before the check, so the warning can name the value that will actually
    // be used.
    const double value = engine::TextToNumber(text);
    if (!WhollyANumber(text)) {
      warnings.push_back(option + " " + Quoted(text) +
                         " is not wholly a number (the decimal point is '.'): read as " +
                         engine::NumberToText(value));
    }
    return value;
  };
  auto thickness = [&](const std::string& option, const std::string& text) {
    const double value = number(option, text);
    if (value < 0.0)
      warnings.push_back(option + " " + Quoted(text) + ": a negative thickness (" +
                         engine::NumberToText(value) + " mm) is used as typed");
  };

  const double kv = number("--kv", o.Typed.TubeVoltage);
  // ReadConditions does the voltage limiting here, and its Texts give the voltage that will be
  // used in its place.
  const engine::IrradiationConditions read =
      engine::ReadConditions(o.Typed, engine::Rectification::ConstantPotential);
  if (read.TubeVoltageLimited) {
    warnings.push_back("--kv " + Quoted(o.Typed.TubeVoltage) + ": " + engine::NumberToText(kv) +
                       " kV is outside 20 ... 150 kV: used " + read.Texts.TubeVoltage + " kV");
  }
  const double angle = number("--angle", o.Typed.TargetAngle);
  // Written as a negated range test so that a NaN angle also draws the warning.
  if (!(angle > kLowestAngle && angle < kHighestAngle)) {
    warnings.push_back("--angle " + Quoted(o.Typed.TargetAngle) + ": a target angle of " +
                       engine::NumberToText(angle) +
                       " degrees is not physical (it must lie between 0 and 90): used as typed");
  }
  thickness("--inherent", o.Typed.InherentFilter);
  thickness("--al", o.Typed.AluminumFilter);
  thickness("--cu", o.Typed.CopperFilter);
  for (const FilterOption& filter : o.Filters)
    thickness("--filter " + filter.File, filter.Thickness);
  // Measured HVLs are only checked for being wholly a number; their value is not used here.
  if (o.MatchAluminum)
    number("--match-al", *o.MatchAluminum);
  if (o.MatchCopper)
    number("--match-cu", *o.MatchCopper);
  return warnings;
}

// Why a file cannot be written at `path`, checked before anything is written.
std::optional<std::string> OutputProblem(const std::string& option, const std::string& path) {
  std::error_code error;
  // A path that does not exist yet is not a folder and passes this check.
  if (fs::is_directory(path, error))
    return option + " " + Quoted(path) + " is a folder";
  const fs::path parent = fs::path(path).parent_path();
  // A bare file name such as "B_FLUEN.dat" is checked against the current folder ".".
  const std::string folder = parent.empty() ? "." : parent.string();
  if (!fs::is_directory(folder, error))
    return option + " " + Quoted(path) + ": there is no folder " + Quoted(folder);
  // Creating a file needs both write and search permission on the folder. errno still holds the
  // reason from access.
  if (access(folder.c_str(), W_OK | X_OK) != 0)
    return option + " " + Quoted(path) + ": folder " + Quoted(folder) + ": " + std::strerror(errno);
  // The permission bits pass for root everywhere; /proc and read-only mounts still refuse.
  if (const std::optional<std::string> reason = common::CreationProblem(path))
    return option + " " + Quoted(path) + ": cannot create it: " + *reason;
  return std::nullopt;
}

// The wording of fluencalc's messages: its console speaks English whatever the edition of the
// exchange-file header.
std::string Describe(const engine::Failure& failure) {
  return editions::DescribeFailure(editions::EnglishTexts().Failures, failure);
}

std::string InData(const Options& o, const std::string& file) {
  // A relative file name with --data /d gives "/d/Mus-KV.dat". An absolute name, or no --data at
  // all, leaves the name as it is.
  if (!o.Data || fs::path(file).is_absolute())
    return file;
  return (fs::path(*o.Data) / file).string();
}

// Fills the optional filter slots as the filter dialog does: read the file, then store its
// name, thickness in cm and attenuation in the next slot.
std::optional<std::string> StoreFilters(engine::FilterSet& filters, const Options& o) {
  // Filters fill the slots in command-line order. The first failure stops the loop and becomes
  // Run's failure message.
  for (const FilterOption& option : o.Filters) {
    const double thickness_mm = engine::TextToNumber(option.Thickness);
    // Only NaN and infinite values stop the run here. A negative thickness was already warned
    // about and is used as typed.
    if (!std::isfinite(thickness_mm))
      return "thickness " + Quoted(option.Thickness) + " of " + option.File +
             " is not a finite number";
    const Outcome<engine::MaterialFile> material = engine::ReadMaterialFile(InData(o, option.File));
    if (!material)
      return Describe(material.Problem());
    // The typed mm become the cm the model uses: 0.5 mm is stored as 0.05 cm.
    filters.Add({material.Value().Name, thickness_mm * kCmPerMm,
                 engine::OptionalFilterAttenuation(material.Value())});
  }
  return std::nullopt;
}

std::optional<std::string> WriteCsv(const std::string& file, const std::string& beam,
                                    const engine::SpectrumResult& result) {
  // The CSV header carries the program's version text and the beam description, the same one
  // printed on standard output.
  return common::ReplaceFileContents(
      file, engine::SpectrumCsv(xray::cli::versionText(kProgram), beam, result));
}

// Every line of the message, prefixed with the program's name.
int Fail(std::ostream& err, const std::string& message) {
  // Each line of a multi-line message gets its own "fluencalc:" prefix. "a\nb" prints two lines. A
  // trailing newline, or an empty message, prints a line with the prefix alone, because the loop
  // runs while at <= size.
  std::size_t at = 0;
  while (at <= message.size()) {
    const std::size_t end = std::min(message.find('\n', at), message.size());
    err << kProgram << ": " << message.substr(at, end - at) << "\n";
    at = end + 1;
  }
  return kExitFailure;
}

// Prints the warnings (as errors with --strict); whether the run must stop.
bool Warn(std::ostream& err, const std::vector<std::string>& warnings, bool strict) {
  for (const std::string& warning : warnings)
    err << kProgram << (strict ? ": error: " : ": warning: ") << warning << "\n";
  // Returns true only under --strict with at least one warning. Without --strict, warnings never
  // stop the run.
  return strict && !warnings.empty();
}

// --spectrum: the quality figures of a photon spectrum from a table, by the calculator's
// procedures; the highest bin with photons stands in for the tube voltage.
int RunSpectrumTable(const Options& o, std::ostream& out, std::ostream& err) {
  // A "lower" column gives each bin's lower edge rather than its middle.
  const BinEnergy position =
      o.SpectrumEnergies == "lower" ? BinEnergy::LowerEdge : BinEnergy::Centre;
  const CsvSpectrumOutcome read = ReadSpectrumCsv(*o.Spectrum, position);
  if (!read.Spectrum)
    return Fail(err, read.Problem);
  const Outcome<engine::Coefficients> table =
      engine::LoadAttenuationTableFrom(InData(o, engine::kAttenuationTableFile));
  if (!table)
    return Fail(err, Describe(table.Problem()));
  const CsvSpectrum& spectrum = *read.Spectrum;
  // The highest bin with photons stands for kVp in every HVL and quality procedure below.
  const double kvp = common::BinEnergyKeV(spectrum.TopBin);
  // Domain warnings come before any output, so under --strict nothing is printed to standard
  // output.
  if (Warn(err, HvlDomainWarnings(table.Value(), spectrum.Photons, kvp), o.Strict))
    return kExitUsage;
  // Turns each HVL into the box unit: aluminium from cm to mm, copper unchanged.
  auto box = [&](engine::Absorber absorber, double to_mm) -> std::optional<double> {
    const std::optional<double> hvl =
        engine::HalfValueLayer(table.Value(), spectrum.Photons, kvp, absorber);
    return hvl ? std::optional<double>(*hvl * to_mm) : std::nullopt;
  };
  out << "Beam: spectrum table " << *o.Spectrum << ", " << spectrum.Rows << " bins ("
      << (position == BinEnergy::LowerEdge ? "lower edges" : "middles") << " given), photons up to "
      << engine::NumberToText(kvp) << " keV\n";
  PrintBeamQuality(out, table.Value(), spectrum.Photons, kvp,
                   {box(engine::Absorber::Aluminum, kMmPerCm), box(engine::Absorber::Copper, 1.0)});
  return kExitSuccess;
}

}  // namespace

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Options o;
  const std::unique_ptr<CLI::App> app = xray::cli::makeApp(kProgram, kDescription);
  DeclareOptions(*app, o);
  // Builds a C-style argv with the program name first. Its pointers point into args, which
  // outlives the parse.
  std::vector<const char*> argv{kProgram};
  for (const std::string& arg : args)
    argv.push_back(arg.c_str());
  // A status comes back only when the run must end here, and is returned as it is.
  if (const std::optional<int> status =
          xray::cli::parse(*app, static_cast<int>(argv.size()), argv.data(), out, err))
    return *status;
  if (const std::optional<std::string> problem = CheckOptions(o))
    return xray::cli::usageError(kProgram, *problem, err);

  if (o.Spectrum) {
    // app->count counts only options actually given, so the defaults of the other options do not
    // trigger this. --data, --strict and --spectrum-energies may still be combined with
    // --spectrum.
    for (const char* other :
         {"--kv", "--angle", "--inherent", "--al", "--cu", "--rectification", "--filter",
          "--match-al", "--match-cu", "--csv", "--quantity", "--out", "--edition"}) {
      if (app->count(other) > 0)
        return xray::cli::usageError(kProgram, std::string("--spectrum excludes ") + other, err);
    }
    return RunSpectrumTable(o, out, err);
  }

  // The typing warnings are printed before any file is checked or written, so under --strict the
  // run stops with kExitUsage and leaves no output.
  const std::vector<std::string> warnings = TypingWarnings(o);
  for (const std::string& warning : warnings)
    err << kProgram << (o.Strict ? ": error: " : ": warning: ") << warning << "\n";
  if (o.Strict && !warnings.empty())
    return kExitUsage;
  // --out always has a value, while --csv is checked only when given. Both are checked before
  // anything is written.
  for (const auto& [option, path] :
       {std::pair<std::string, std::optional<std::string>>{"--out", o.Out}, {"--csv", o.Csv}}) {
    if (path) {
      if (const std::optional<std::string> problem = OutputProblem(option, *path))
        return Fail(err, *problem);
    }
  }

  // The table and the filter files are both read before matching, because matching needs the
  // coefficients and the filled filter slots.
  const Outcome<engine::Coefficients> table =
      engine::LoadAttenuationTableFrom(InData(o, engine::kAttenuationTableFile));
  if (!table)
    return Fail(err, Describe(table.Problem()));
  const engine::Coefficients& coefficients = table.Value();
  engine::FilterSet filters;
  if (const std::optional<std::string> problem = StoreFilters(filters, o))
    return Fail(err, *problem);

  // Matching first, as the window does when "Matching to" is checked: the matched filtration
  // replaces the typed one, as shown in the inherent-filtration box, and the calculation reads
  // it back from there.
  const engine::Rectification rectification = RectificationOf(o.RectificationName);
  engine::TypedConditions typed = o.Typed;
  // The first read of the typed conditions; it is what matching starts from.
  engine::IrradiationConditions conditions = engine::ReadConditions(typed, rectification);
  const std::optional<std::string>& measured = o.MatchAluminum ? o.MatchAluminum : o.MatchCopper;
  if (measured) {
    const engine::Absorber absorber =
        o.MatchAluminum ? engine::Absorber::Aluminum : engine::Absorber::Copper;
    const Outcome<engine::MatchedFiltration> matched =
        engine::MatchInherentFiltration(conditions, filters, coefficients, absorber, *measured);
    if (!matched)
      return Fail(err, Describe(matched.Problem()));
    // The texts as read replace the typed ones, so the second ReadConditions sees the same limited
    // values the first one produced.
    typed = conditions.Texts;
    // When the match gives no millimetre value, the inherent filtration text stays as it was read.
    if (matched.Value().InherentFilterMm)
      typed.InherentFilter = engine::MatchedFiltrationText(*matched.Value().InherentFilterMm);
    conditions = engine::ReadConditions(typed, rectification);
    // A negative matched filtration still lets the run go on unless --strict is given, in which
    // case it stops before the spectrum is calculated.
    if (conditions.InherentFilter < 0.0) {
      // No tube has less than no filtration: the measured HVL is softer than the beam is
      // without any, which points to a wrong measured value or wrong added filters.
      err << kProgram << (o.Strict ? ": error: " : ": warning: ") << "--match-"
          << (o.MatchAluminum ? "al " : "cu ") << Quoted(*measured)
          << ": the matched inherent filtration " << typed.InherentFilter
          << " mm Al is negative (the measured HVL is below that of the beam without any "
             "inherent filtration): check the measured HVL and the added filters\n";
      if (o.Strict)
        return kExitUsage;
    }
  }

  // The --quantity chooses the spectrum quantity the result carries; the exchange file below
  // always takes the photon values.
  const Outcome<engine::SpectrumResult> outcome =
      engine::CalculateSpectrum(conditions, filters, coefficients, QuantityOf(o.QuantityName));
  if (!outcome)
    return Fail(err, Describe(outcome.Problem()));
  const engine::SpectrumResult& result = outcome.Value();
  // This is the last --strict stop, and it comes before the exchange file is written.
  if (Warn(err, HvlDomainWarnings(coefficients, result.Photons, conditions.TubeVoltage), o.Strict))
    return kExitUsage;
  // The edition only changes the header of the exchange file. Console messages stay English
  // through Describe.
  const editions::EditionTexts& edition =
      o.Edition == "ja" ? editions::JapaneseTexts() : editions::EnglishTexts();
  const engine::ExchangeHeader header =
      engine::BuildExchangeHeader(edition.Header, conditions, filters);
  // The photon spectrum, its sum and its peak are written under the header built from the final
  // conditions and filters.
  if (const std::optional<engine::Failure> unwritten = engine::WriteExchangeFile(
          o.Out, header, result.Photons, result.PhotonSum, result.PhotonPeak)) {
    return Fail(err, Describe(*unwritten));
  }

  // The beam text is kept in a variable because the CSV repeats it.
  const std::string beam = engine::DescribeBeam(conditions, filters);
  out << "Beam: " << beam << "\n";
  if (measured)
    out << "Matched inherent filtration: " << conditions.Texts.InherentFilter << " mm Al\n";
  PrintBeamQuality(out, coefficients, result.Photons, conditions.TubeVoltage,
                   {result.HvlAluminumMm, result.HvlCopperMm});
  out << "Wrote " << o.Out << "\n";
  // A missing HVL is only a note and does not change the exit status.
  if (!result.HvlAluminumMm || !result.HvlCopperMm) {
    err << kProgram << ": note: an HVL could not be found within 30 mm Al / 10 mm Cu; shown as "
        << engine::kHvlNotFoundText << "\n";
  }

  if (o.Csv) {
    // The CSV comes after the exchange file, so when it fails the run returns kExitFailure with
    // B_FLUEN already written.
    if (const std::optional<std::string> problem = WriteCsv(*o.Csv, beam, result))
      return Fail(err, *problem);
    out << "Wrote " << *o.Csv << "\n";
  }
  return kExitSuccess;
}

}  // namespace fluencalc
