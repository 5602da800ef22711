// phantomview RESULT [--out DIR] [--csv] [--scale linear|log]
//
// Reads a phantomrun result file and writes, next to it or into DIR, the film map, the two
// slice maps and the profiles as PNG pictures, a summary text and, with --csv, every map and
// profile as CSV. The summary is printed as well. Drawing is headless: without a display the
// offscreen platform of Qt is used.
#include <QGuiApplication>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/file_replace.h"
#include "map_images.h"
#include "result_reader.h"
#include "result_summary.h"

namespace {

// Printed alone for --help, and after the error for bad arguments.
const char* const Usage =
    "usage: phantomview RESULT [--out DIR] [--csv] [--scale linear|log]\n"
    "  RESULT         a result file written by phantomrun\n"
    "  --out DIR      write the pictures and files into DIR (default: beside RESULT)\n"
    "  --csv          also write every map and profile as CSV\n"
    "  --scale KIND   colour scale of the slice maps: linear (default) or log\n";

// An empty outDir means the pictures go beside the result file.
struct Options {
  std::string result;
  std::string outDir;
  bool csv = false;
  phantomview::MapScale sliceScale = phantomview::MapScale::Linear;
};

// Fills `options` from the arguments; returns an error text, empty when they are fine.
std::string parseArguments(const std::vector<std::string>& args, Options& options) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--csv") {
      options.csv = true;
    } else if (a == "--out" || a == "--scale") {
      // The value is the next argument whatever it looks like: "--out --csv" sets the directory to
      // "--csv" and leaves CSV off.
      if (i + 1 >= args.size())
        return a + " needs a value";
      const std::string& value = args[++i];
      if (a == "--out") {
        options.outDir = value;
      } else if (value == "linear" || value == "log") {
        options.sliceScale =
            value == "log" ? phantomview::MapScale::Logarithmic : phantomview::MapScale::Linear;
      } else {
        return "--scale must be linear or log, not '" + value + "'";
      }
    } else if (a.starts_with("-")) {
      return "unknown option '" + a + "'";
    } else if (options.result.empty()) {
      options.result = a;
    } else {
      return "more than one result file given";
    }
  }
  if (options.result.empty())
    return "no result file given";
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  using namespace phantomview;

  std::vector<std::string> args(argv + 1, argv + argc);
  // Help is looked for before parsing, so "--bogus --help" still prints the usage and exits 0.
  for (const std::string& a : args) {
    if (a == "--help" || a == "-h") {
      std::cout << Usage;
      return 0;
    }
  }
  Options options;
  // Exit status 2 marks bad arguments; 1 marks a failure while reading, drawing or writing.
  if (const std::string error = parseArguments(args, options); !error.empty()) {
    std::cerr << "phantomview: " << error << "\n" << Usage;
    return 2;
  }

  // Headless drawing: the pictures need fonts but never a display.
  if (std::getenv("QT_QPA_PLATFORM") == nullptr)
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Qt sees only the program name, so none of the user's arguments reach it; qtArgc must outlive
  // app because QGuiApplication keeps a reference to it.
  int qtArgc = 1;
  // Built after QT_QPA_PLATFORM is set, since the platform plugin is chosen when the application
  // is constructed.
  QGuiApplication app(qtArgc, argv);

  try {
    const ResultData data = readResultFile(options.result);
    const fs::path resultPath(options.result);
    // For a bare name such as "run.dat" the parent path is empty, so nothing is created and the
    // outputs land in the current directory as "run-film.png" and so on.
    const fs::path outDir =
        options.outDir.empty() ? resultPath.parent_path() : fs::path(options.outDir);
    if (!outDir.empty())
      fs::create_directories(outDir);
    // The stem names every output: "out/run.dat" gives "run", and target("-film.png") gives
    // "out/run-film.png" when no --out is given.
    const std::string name = resultPath.stem().string();
    const auto target = [&](const std::string& suffix) {
      return (outDir / (name + suffix)).string();
    };
    std::vector<std::string> written;
    // Each output replaces its file through common::ReplaceFileContents; the first problem throws,
    // stopping later writes while files already written stay.
    const auto write = [&](const std::string& suffix, const std::string& bytes) {
      const std::string path = target(suffix);
      if (const auto problem = common::ReplaceFileContents(path, bytes))
        throw std::runtime_error(*problem);
      written.push_back(path);
    };
    // Only the file name, not its directory, goes into the picture titles.
    const std::string file = resultPath.filename().string();
    const bool log = options.sliceScale == MapScale::Logarithmic;

    write("-film.png", pngBytes(drawFilmMap(data, file + ": energy reaching the film plane")));
    write("-slice-primary.png",
          pngBytes(drawSliceMap(
              data, PrimaryKind, options.sliceScale,
              file + ": primary deposition in the central slice" + (log ? " (log scale)" : ""))));
    write("-slice-scatter.png",
          pngBytes(drawSliceMap(
              data, ScatteredKind, options.sliceScale,
              file + ": scattered deposition in the central slice" + (log ? " (log scale)" : ""))));
    write("-profiles.png", pngBytes(drawProfiles(data, file + ": profiles")));
    // The summary is built once, then both written and printed.
    const std::string summary = summaryText(data, options.result);
    write("-summary.txt", summary);
    if (options.csv) {
      write("-film.csv", filmMapCsv(data));
      write("-slice-primary.csv", sliceMapCsv(data, PrimaryKind));
      write("-slice-scatter.csv", sliceMapCsv(data, ScatteredKind));
      write("-profile-x.csv", profileAcrossXCsv(data));
      write("-profiles-depth.csv", depthProfilesCsv(data));
    }
    // The list of written files is printed only when every write has succeeded.
    std::cout << summary << "\nWritten:\n";
    for (const std::string& path : written)
      std::cout << "  " << path << "\n";
  } catch (const std::exception& error) {
    std::cerr << "phantomview: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
