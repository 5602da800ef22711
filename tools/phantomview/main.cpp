// phantomview RESULT [--out DIR] [--csv] [--scale linear|log]
//
// Reads a phantomrun result file and writes, next to it or into DIR, the film map, the two
// slice maps and the profiles as PNG pictures, a summary text and, with --csv, every map and
// profile as CSV. The summary is printed as well. Drawing is headless: without a display the
// offscreen platform of Qt is used.
#include <QGuiApplication>
#include <filesystem>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "common/file_replace.h"
#include "headless_qt.h"
#include "map_images.h"
#include "result_reader.h"
#include "result_summary.h"

namespace {

constexpr const char* Program = "phantomview";

struct Options {
  std::string result;
  std::string outDir;
  bool csv = false;
  phantomview::MapScale sliceScale = phantomview::MapScale::Linear;
};

// Fills `options` from the command line; returns the exit status when the program should end
// here (help, version, usage error).
std::optional<int> parseOptions(int argc, char** argv, Options& options) {
  auto app = xray::cli::makeApp(
      Program,
      "Pictures, profiles and a summary of a phantomrun result file, written beside it (or into\n"
      "--out DIR) and the summary printed.");
  // RESULT is checked after parsing, so that --version needs none.
  app->add_option("RESULT", options.result, "A result file written by phantomrun (required)");
  app->add_option("--out", options.outDir,
                  "Write the pictures and files into DIR (default: beside RESULT)");
  app->add_flag("--csv", options.csv, "Also write every map and profile as CSV");
  std::string scale = "linear";
  app->add_option("--scale", scale, "Colour scale of the slice maps: linear (default) or log")
      ->check(CLI::IsMember({"linear", "log"}));
  if (const auto status = xray::cli::parse(*app, argc, argv, std::cout, std::cerr))
    return status;
  if (options.result.empty())
    return xray::cli::usageError(Program, "RESULT is required: name a result file", std::cerr);
  options.sliceScale =
      scale == "log" ? phantomview::MapScale::Logarithmic : phantomview::MapScale::Linear;
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  using namespace phantomview;

  Options options;
  if (const auto status = parseOptions(argc, argv, options))
    return *status;

  // Headless drawing: the pictures need fonts but never a display.
  PrivateRuntimeFolder runtimeFolder;
  prepareHeadlessQt(runtimeFolder);
  int qtArgc = 1;
  QGuiApplication app(qtArgc, argv);

  try {
    const ResultData data = readResultFile(options.result);
    const fs::path resultPath(options.result);
    const fs::path outDir =
        options.outDir.empty() ? resultPath.parent_path() : fs::path(options.outDir);
    if (!outDir.empty())
      fs::create_directories(outDir);
    const std::string name = resultPath.stem().string();
    const auto target = [&](const std::string& suffix) {
      return (outDir / (name + suffix)).string();
    };
    std::vector<std::string> written;
    const auto write = [&](const std::string& suffix, const std::string& bytes) {
      const std::string path = target(suffix);
      if (const auto problem = common::ReplaceFileContents(path, bytes))
        throw std::runtime_error(*problem);
      written.push_back(path);
    };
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
    const std::string summary = summaryText(data, options.result);
    write("-summary.txt", summary);
    if (options.csv) {
      write("-film.csv", filmMapCsv(data));
      write("-slice-primary.csv", sliceMapCsv(data, PrimaryKind));
      write("-slice-scatter.csv", sliceMapCsv(data, ScatteredKind));
      write("-profile-x.csv", profileAcrossXCsv(data));
      write("-profiles-depth.csv", depthProfilesCsv(data));
    }
    std::cout << summary << "\nWritten:\n";
    for (const std::string& path : written)
      std::cout << "  " << path << "\n";
  } catch (const std::exception& error) {
    std::cerr << "phantomview: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
