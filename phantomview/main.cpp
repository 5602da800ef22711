// phantomview RESULT [--out DIR] [--csv] [--tiff] [--scale linear|log] [--band CM]
//                    [--noisy mark|mask|show] [--per-area] [--compare OTHER]
//
// Reads a phantomrun result file and, when it is there and belongs to it, its companion file
// (same name, extension .h5), and writes next to it or into DIR the film and slice maps and the
// profiles as PNG pictures, a summary text and, on request, every map and profile as CSV and
// every map and its uncertainty as 32-bit float TIFF. With --compare it writes the differences
// of two results instead and says whether their summary figures agree within their
// uncertainties. Drawing is headless: without a display the offscreen platform of Qt is used.
#include <QGuiApplication>
#include <filesystem>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "band_profiles.h"
#include "cli/command_line.h"
#include "common/companion/study_companion.h"
#include "common/file_replace.h"
#include "comparison.h"
#include "headless_qt.h"
#include "map_images.h"
#include "profile_images.h"
#include "result_reader.h"
#include "result_summary.h"
#include "run_metadata.h"
#include "study_view.h"
#include "tiff_export.h"
#include "view_data.h"
#include "view_loader.h"

namespace {

namespace fs = std::filesystem;
using namespace phantomview;

constexpr const char* Program = "phantomview";

// Exit status of a comparison whose figures do not agree within their uncertainties (or cannot
// be judged for want of them); 0 says they agree, 1 and 2 stay errors and usage errors.
constexpr int NotShownToAgreeStatus = 3;

// The band the profiles average over: 2 cm calms the noise of single rows and columns while
// staying well inside the field and close to the lead edge.
constexpr double DefaultBandCm = 2.0;

struct Options {
  std::string result;
  std::string outDir;
  std::string compare;
  bool csv = false;
  bool tiff = false;
  bool perArea = false;
  double bandCm = DefaultBandCm;
  MapScale scale = MapScale::Linear;
  NoisyCells noisy = NoisyCells::Mark;
};

// Fills `options` from the command line; returns the exit status when the program should end
// here (help, version, usage error).
std::optional<int> parseOptions(int argc, char** argv, Options& options) {
  auto app = xray::cli::makeApp(
      Program,
      "Pictures, profiles and a summary of a phantomrun result file, written beside it (or into\n"
      "--out DIR) and the summary printed. With the companion file RESULT.h5 that phantomrun\n"
      "writes beside the result file, also the standard errors, the primary and scattered\n"
      "film maps and the scatter-to-primary ratio at the film.");
  // RESULT is checked after parsing, so that --version needs none.
  app->add_option("RESULT", options.result,
                  "A result file written by phantomrun, or the companion file NAME.h5 of a "
                  "study of its own geometry (required)")
      ->type_name("FILE");
  app->add_option("--out", options.outDir,
                  "Write the pictures and files into DIR (default: beside RESULT)")
      ->type_name("DIR");
  app->add_flag("--csv", options.csv, "Also write every map and profile as CSV");
  app->add_flag("--tiff", options.tiff,
                "Also write every map and its standard errors as 32-bit float TIFF");
  std::string scale = "linear";
  app->add_option("--scale", scale,
                  "Colour scale of the film and slice maps: linear (default) or log")
      ->check(CLI::IsMember({"linear", "log"}))
      ->type_name("KIND");
  app->add_option("--band", options.bandCm,
                  "Width in cm of the band of rows (film) and columns (slice) the profiles "
                  "average over (default 2)")
      ->check(CLI::Range(CellWidthCm, PhantomWidthCm))
      ->type_name("CM");
  std::string noisy = "mark";
  app->add_option("--noisy", noisy,
                  "Cells whose relative standard error exceeds 50 %: mark (a dot, default), "
                  "mask (grey) or show")
      ->check(CLI::IsMember({"mark", "mask", "show"}))
      ->type_name("HOW");
  app->add_flag("--per-area", options.perArea,
                "Film maps, film profiles and film means per cm\u00b2 of film instead of per "
                "0.2 x 0.2 cm cell (25 times the value per cell)");
  app->add_option("--compare", options.compare,
                  "Compare RESULT (A) with this result file (B): differences with combined "
                  "errors and an agreement verdict; exit status 3 when not shown to agree")
      ->type_name("OTHER");
  if (const auto status = xray::cli::parse(*app, argc, argv, std::cout, std::cerr))
    return status;
  if (options.result.empty())
    return xray::cli::usageError(Program, "RESULT is required: name a result file", std::cerr);
  // The range check lets "nan" through: it compares false both ways.
  if (!(options.bandCm >= CellWidthCm && options.bandCm <= PhantomWidthCm))
    return xray::cli::usageError(Program, "--band: a width from 0.2 to 40 cm", std::cerr);
  options.scale = scale == "log" ? MapScale::Logarithmic : MapScale::Linear;
  options.noisy = noisy == "mask"   ? NoisyCells::Mask
                  : noisy == "show" ? NoisyCells::Show
                                    : NoisyCells::Mark;
  return std::nullopt;
}

// Writes the outputs of one call into a folder and remembers their names.
struct Writer {
  fs::path folder;
  std::string stem;
  std::vector<std::string> written;

  std::string pathOf(const std::string& suffix) const {
    return (folder / (stem + suffix)).string();
  }
  void bytes(const std::string& suffix, const std::string& contents) {
    const std::string path = pathOf(suffix);
    if (const auto problem = common::ReplaceFileContents(path, contents))
      throw std::runtime_error(*problem);
    written.push_back(path);
  }
  void picture(const std::string& suffix, const QImage& image) { bytes(suffix, pngBytes(image)); }
  void tiff(const std::string& suffix, const FloatImage& image) {
    const std::string path = pathOf(suffix);
    if (const auto problem = writeFloatTiff(path, image))
      throw std::runtime_error(*problem);
    written.push_back(path);
  }
};

// The description lines of a TIFF file: what the image holds, its orientation, the run. A film
// map is drawn as the pictures show it, y upward, so its rows run opposite to the companion
// file's film datasets and the CSV files (row 1 at y = 0); the description says so.
std::vector<std::string> tiffLines(const std::string& quantity, bool film,
                                   const std::vector<std::string>& run) {
  std::vector<std::string> lines = {
      quantity,
      film ? "Pixels: film cells of 0.2 x 0.2 cm; x 0 to 40 cm left to right, y 40 to 0 cm top "
             "to bottom (as the PNG pictures; the companion file's film datasets and the CSV "
             "files start at y = 0: flip vertically to match them)"
           : "Pixels: slice cells of 0.2 cm (x) x 0.2 cm (depth) x 0.5 cm (y 19.75 to 20.25 "
             "cm); x 0 to 40 cm left to right, depth 0 to 20 cm top to bottom (as the companion "
             "file's slice datasets and the CSV files)"};
  lines.insert(lines.end(), run.begin(), run.end());
  return lines;
}

void writeRun(const ViewData& view, const Options& options, Writer& out) {
  const std::vector<std::string> run = describeRun(view.run);
  PictureOptions pictures{options.scale, options.noisy, run, view.filmUnit};
  const std::string file = view.run.resultName;
  const std::string log = options.scale == MapScale::Logarithmic ? " (log scale)" : "";

  out.picture("-film.png",
              drawFilmMap(view.film, file + ": energy reaching the film plane" + log, pictures));
  if (view.hasUncertainty()) {
    out.picture("-film-error.png",
                drawRelativeErrorMap(view.film, file + ": relative standard error of the film map",
                                     pictures));
  }
  if (view.filmPrimary && view.filmScattered) {
    out.picture(
        "-film-primary.png",
        drawFilmMap(*view.filmPrimary, file + ": primary photons at the film (not scattered)" + log,
                    pictures));
    out.picture(
        "-film-scatter.png",
        drawFilmMap(*view.filmScattered,
                    file + ": scattered photons at the film (scattered at least once)" + log,
                    pictures));
    out.picture(
        "-film-scatter-fraction.png",
        drawScatterFractionMap(*view.filmPrimary, *view.filmScattered, view.summary, view.histories,
                               file + ": scatter fraction at the film", pictures));
  }
  out.picture("-slice-primary.png",
              drawSliceMap(view.slicePrimary, view.run.phantomThicknessCm,
                           file + ": primary deposition in the central slice" + log, pictures));
  out.picture("-slice-scatter.png",
              drawSliceMap(view.sliceScattered, view.run.phantomThicknessCm,
                           file + ": scattered deposition in the central slice" + log, pictures));
  const ViewProfiles profiles = profilesOf(view, options.bandCm);
  out.picture("-profiles.png", drawProfiles(profiles, view.summary, view.run.phantomThicknessCm,
                                            file + ": profiles", pictures));
  out.bytes("-summary.txt", summaryText(view, options.result));

  struct MapOutput {
    const char* suffix;
    const CellMap* map;
    bool film;
    const char* quantity;
  };
  std::vector<MapOutput> maps = {
      {"-film", &view.film, true, "film map, all photons"},
      {"-slice-primary", &view.slicePrimary, false, "central slice, primary deposition"},
      {"-slice-scatter", &view.sliceScattered, false, "central slice, scattered deposition"}};
  if (view.filmPrimary && view.filmScattered) {
    maps.push_back({"-film-primary", &*view.filmPrimary, true, "film map, primary photons"});
    maps.push_back({"-film-scatter", &*view.filmScattered, true, "film map, scattered photons"});
  }
  for (const MapOutput& m : maps) {
    const std::string unit =
        m.film ? filmUnitText(view.filmUnit) : "keV per history per 0.2 x 0.2 x 0.5 cm cell";
    const std::string mean = std::string(m.quantity) + ": means, " + unit;
    const std::string error = std::string(m.quantity) + ": standard errors of the means, " + unit;
    if (options.csv) {
      const auto csv = m.film ? filmMapCsv : sliceMapCsv;
      std::vector<std::string> lines = {mean};
      lines.insert(lines.end(), run.begin(), run.end());
      out.bytes(std::string(m.suffix) + ".csv", csv(*m.map, MapValues::Mean, lines));
      if (m.map->hasError()) {
        lines[0] = error;
        out.bytes(std::string(m.suffix) + "-error.csv",
                  csv(*m.map, MapValues::StandardError, lines));
      }
    }
    if (options.tiff) {
      out.tiff(std::string(m.suffix) + ".tif",
               floatImageOf(*m.map, MapValues::Mean, m.film, tiffLines(mean, m.film, run)));
      if (m.map->hasError()) {
        out.tiff(
            std::string(m.suffix) + "-error.tif",
            floatImageOf(*m.map, MapValues::StandardError, m.film, tiffLines(error, m.film, run)));
      }
    }
  }
  if (options.csv) {
    out.bytes("-profile-x.csv", profileAcrossXCsv(profiles, run));
    out.bytes("-profiles-depth.csv", depthProfilesCsv(profiles, run));
  }
  std::cout << summaryText(view, options.result);
}

// The outputs of a comparison; returns the exit status.
int writeComparison(const ViewData& a, const ViewData& b, const Options& options, Writer& out) {
  std::vector<std::string> lines;
  for (const std::string& line : describeRun(a.run))
    lines.push_back("A  " + line);
  for (const std::string& line : describeRun(b.run))
    lines.push_back("B  " + line);
  const PictureOptions pictures{options.scale, options.noisy, lines, a.filmUnit};
  const std::string names = "A = " + a.run.resultName + ", B = " + b.run.resultName;

  const CellMap film = differenceMap(a.film, b.film);
  out.picture("-film-difference.png",
              drawDifferenceMap(film, "Film map A \u2212 B (" + names + ")", pictures));
  if (film.hasError()) {
    out.picture(
        "-film-significance.png",
        drawSignificanceMap(film, "Film map (A \u2212 B) / \u03c3 (" + names + ")", pictures));
  }
  const ViewProfiles profiles =
      differenceProfiles(profilesOf(a, options.bandCm), profilesOf(b, options.bandCm));
  out.picture("-profiles-difference.png",
              drawDifferenceProfiles(profiles, a.run.phantomThicknessCm,
                                     "Profiles A \u2212 B (" + names + ")", pictures));
  const Comparison comparison = compareRuns(a, b);
  if (comparison.dependence == Dependence::SameStreams) {
    std::cerr << Program << ": " << a.run.resultName << " and " << b.run.resultName
              << " are not independent runs (same inputs, generator and seed): not judged\n";
  }
  const std::string text = comparisonText(comparison, a, b);
  out.bytes("-comparison.txt", text);
  if (options.csv) {
    out.bytes("-film-difference.csv", filmMapCsv(film, MapValues::Mean, lines));
    if (film.hasError())
      out.bytes("-film-difference-error.csv", filmMapCsv(film, MapValues::StandardError, lines));
    out.bytes("-profile-x-difference.csv", profileAcrossXCsv(profiles, lines));
    out.bytes("-profiles-depth-difference.csv", depthProfilesCsv(profiles, lines));
  }
  if (options.tiff) {
    const std::string unit = filmUnitText(a.filmUnit);
    out.tiff("-film-difference.tif",
             floatImageOf(film, MapValues::Mean, true,
                          tiffLines("film map A - B: " + unit, true, lines)));
    if (film.hasError()) {
      out.tiff("-film-difference-error.tif",
               floatImageOf(
                   film, MapValues::StandardError, true,
                   tiffLines("film map A - B: combined standard errors, " + unit, true, lines)));
    }
  }
  std::cout << text;
  return comparison.verdict == Verdict::Agree ? 0 : NotShownToAgreeStatus;
}

// The name part of the outputs that stands for B in "<A>-vs-<B>": B's name, with the folders that
// lead to it from A's folder when it lies elsewhere, so that comparisons with results of the
// same name in different folders do not write over each other (run1/Result.dat compared with
// run2/Result.dat gives Result-vs-run2-Result-...).
std::string comparedStem(const fs::path& a, const fs::path& b) {
  std::error_code error;
  const fs::path folderA = fs::weakly_canonical(fs::absolute(a, error), error).parent_path();
  const fs::path fileB = fs::weakly_canonical(fs::absolute(b, error), error);
  if (fileB.parent_path() == folderA)
    return b.stem().string();
  std::string stem;
  for (const fs::path& part : fileB.parent_path().lexically_relative(folderA)) {
    const std::string name = part.string();
    if (name == ".." || name == "." || name.empty())
      continue;
    stem += name + "-";
  }
  // A folder above A's: name B's own folder.
  if (stem.empty())
    stem = fileB.parent_path().filename().string() + "-";
  if (stem == "-")  // the root folder
    stem.clear();
  return stem + b.stem().string();
}

// Where the outputs go, checked before anything is read or drawn: the folder is created when
// missing and must take new files. Returns the problem, if any.
std::optional<std::string> prepareOutputs(const Options& options, Writer& out) {
  const fs::path resultPath(options.result);
  out.folder = options.outDir.empty() ? resultPath.parent_path() : fs::path(options.outDir);
  out.stem = resultPath.stem().string();
  if (!options.compare.empty())
    out.stem += "-vs-" + comparedStem(resultPath, fs::path(options.compare));
  std::error_code error;
  if (!out.folder.empty() && !fs::is_directory(out.folder, error)) {
    fs::create_directories(out.folder, error);
    if (error)
      return "cannot create the folder '" + out.folder.string() + "': " + error.message();
  }
  const std::string probe = out.pathOf(".png");
  if (const auto reason = common::CreationProblem(probe)) {
    const std::string folder = out.folder.empty() ? "." : out.folder.string();
    return "cannot write into the folder '" + folder + "': " + *reason;
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (const auto status = parseOptions(argc, argv, options))
    return *status;
  Writer out;
  if (const auto problem = prepareOutputs(options, out)) {
    std::cerr << Program << ": " << *problem << "\n";
    return 1;
  }

  // Headless drawing: the pictures need fonts but never a display.
  PrivateRuntimeFolder runtimeFolder;
  prepareHeadlessQt(runtimeFolder);
  int qtArgc = 1;
  QGuiApplication app(qtArgc, argv);

  int status = 0;
  // The companion file of a study of its own geometry: receptor maps and regions.
  if (fs::path(options.result).extension() == ".h5") {
    try {
      const auto study = phantomrun::companion::readStudyCompanionFile(options.result);
      const fs::path path(options.result);
      Writer out;
      out.folder = options.outDir.empty() ? path.parent_path() : fs::path(options.outDir);
      if (!out.folder.empty())
        fs::create_directories(out.folder);
      out.stem = path.stem().string();
      const std::string name = path.filename().string();
      out.picture("-receptor.png",
                  drawReceptorMap(study, study.receptorTotal, name + ": at the receptor"));
      out.picture("-receptor-scatter.png",
                  drawReceptorMap(study, study.receptorScattered,
                                  name + ": scattered photons at the receptor"));
      const std::string text = regionsText(study, name);
      out.bytes("-regions.txt", text);
      std::cout << text;
      for (const std::string& w : out.written)
        std::cout << "wrote " << w << '\n';
      return 0;
    } catch (const std::exception& e) {
      std::cerr << Program << ": " << e.what() << std::endl;
      return 1;
    }
  }
  try {
    const auto inUnit = [&](ViewData view) {
      return options.perArea ? filmPerSquareCm(std::move(view)) : view;
    };
    const ViewData view = inUnit(loadView(options.result, std::cerr));
    if (options.compare.empty()) {
      writeRun(view, options, out);
    } else {
      const ViewData other = inUnit(loadView(options.compare, std::cerr));
      status = writeComparison(view, other, options, out);
    }
    std::cout << "\nWritten:\n";
    for (const std::string& path : out.written)
      std::cout << "  " << path << "\n";
  } catch (const std::exception& error) {
    std::cerr << Program << ": " << error.what() << "\n";
    return 1;
  }
  return status;
}
