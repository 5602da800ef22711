// The real program as a child process: its command line, and a run that prints nothing on
// standard error when all is well (no toolkit warnings on a machine without a display).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "common/companion/study_companion.h"
#include "companion_fixture.h"
#include "result_text.h"
#include "testing/child_process.h"

namespace phantomview {
namespace {

namespace fs = std::filesystem;

// A scratch folder holding a plain result file, removed at the end.
struct Scratch {
  // The child's working folder, so relative arguments such as Result.dat and --out=pictures
  // resolve inside it.
  fs::path path;
  Scratch() {
    // mkdtemp replaces the trailing XXXXXX in place, so the pattern lives in a mutable string
    // whose buffer is passed.
    std::string pattern = (fs::temp_directory_path() / "phantomview-XXXXXX").string();
    path = mkdtemp(pattern.data());
    // Binary mode keeps the CR LF line ends of the result text as written.
    std::ofstream(path / "Result.dat", std::ios::binary)
        << testing::resultText(testing::plainResult());
  }
  // Removes the folder with everything the child wrote into it.
  ~Scratch() { fs::remove_all(path); }
};

// Runs the built program in the scratch folder with its standard input closed and returns its exit
// status, standard output and standard error.
xray::testing::ChildResult run(const Scratch& scratch, std::vector<std::string> arguments) {
  xray::testing::ChildOptions options;
  options.program = PHANTOMVIEW_BINARY;
  options.arguments = std::move(arguments);
  options.directory = scratch.path.string();
  options.closedInput = true;
  return xray::testing::runChild(options);
}

TEST(PhantomviewProgram, DrawsWithoutADisplayAndWithoutWarnings) {
  // A session without a display and without a runtime folder, as under cron or in CI.
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("XDG_RUNTIME_DIR");
  // With QT_QPA_PLATFORM cleared as well, the run cannot pass just because the calling environment
  // had already picked a platform for Qt.
  unsetenv("QT_QPA_PLATFORM");
  const Scratch scratch;
  const auto result = run(scratch, {"Result.dat", "--out=pictures", "--scale", "log"});
  EXPECT_EQ(result.status, 0) << result.error;
  // An empty standard error is the point of the test: any toolkit warning fails it.
  EXPECT_EQ(result.error, "");
  for (const char* name : {"Result-film.png", "Result-slice-primary.png",
                           "Result-slice-scatter.png", "Result-profiles.png", "Result-summary.txt"})
    EXPECT_TRUE(fs::is_regular_file(scratch.path / "pictures" / name)) << name;
  // Nothing but the outputs is left behind: no temporary file, no runtime folder of Qt's.
  EXPECT_EQ(
      std::distance(fs::directory_iterator(scratch.path / "pictures"), fs::directory_iterator()),
      5);
}

// A study's own companion file: the receptor maps drawn with the ROIs, the regions listed with
// their errors.
TEST(PhantomviewProgram, DrawsAStudysReceptorAndListsItsRegions) {
  const Scratch scratch;
  phantomrun::companion::StudyCompanion study;
  study.historiesSimulated = 1000;
  study.spectrum = "mono-energetic 60 keV";
  study.pixelCm = 0.5;
  study.x0Cm = -5.0;
  study.y0Cm = -5.0;
  study.receptorUnit = "keV per history";
  // A 20 x 20 map, 400 values of 0.25; with 0.5 cm pixels starting at -5 cm it spans -5 to 5 cm in
  // x and y.
  phantomrun::companion::Map map{20, 20, std::vector<double>(400, 0.25)};
  // The same map stands in every receptor slot, means and errors alike.
  study.receptorTotal = study.receptorTotalError = study.receptorPrimary = map;
  study.receptorPrimaryError = study.receptorScattered = study.receptorScatteredError = map;
  phantomrun::companion::RegionRecord roi;
  roi.name = "centre";
  // A square ROI from -1 to 1 cm in x and y, inside the map.
  roi.x[0] = roi.y[0] = -1.0;
  roi.x[1] = roi.y[1] = 1.0;
  roi.unit = "keV per history";
  // Each pair is value and error; the expected output line prints them as "4 +- 0.1" and so on,
  // and scatter/primary 3 is 3 / 1.
  roi.total = {4.0, 0.1};
  roi.primary = {1.0, 0.05};
  roi.scattered = {3.0, 0.08};
  roi.scatterToPrimary = {3.0, 0.2};
  study.regions.push_back(roi);
  phantomrun::companion::writeStudyCompanionFile((scratch.path / "Study.h5").string(), study);
  // Only Study.h5 is given: a study's companion file is read without a result file.
  const auto result = run(scratch, {"Study.h5"});
  EXPECT_EQ(result.status, 0) << result.error;
  EXPECT_NE(result.output.find("centre (ROI, keV per history): total 4 +- 0.1, primary 1 +- "
                               "0.05, scattered 3 +- 0.08, scatter/primary 3 +- 0.2"),
            std::string::npos)
      << result.output;
  // Without --out the outputs land beside the input.
  for (const char* name : {"Study-receptor.png", "Study-receptor-scatter.png", "Study-regions.txt"})
    EXPECT_TRUE(fs::is_regular_file(scratch.path / name)) << name;
}

TEST(PhantomviewProgram, CommandLineFollowsTheToolSetConventions) {
  const Scratch scratch;
  struct Case {
    std::vector<std::string> arguments;
    int status;
    const char* inOutput;
    const char* inError;
  };
  // Exit status 0 for help and version, 2 for refused command lines, 1 for files that cannot be
  // read or written.
  const Case cases[] = {
      {{"--help"}, 0, "--scale", ""},
      {{"--version"}, 0, "phantomview ", ""},
      {{}, 2, "", "phantomview: RESULT is required"},
      {{"Result.dat", "--scale=cubic"}, 2, "", "phantomview: --scale: cubic not in {linear,log}"},
      {{"Result.dat", "--band=nan"}, 2, "", "phantomview: --band: a width from 0.2 to 40 cm"},
      {{"Result.dat", "--band", "0.1"}, 2, "", "phantomview: --band"},
      {{"Result.dat", "--noisy=hide"}, 2, "", "phantomview: --noisy"},
      {{"Result.dat", "--bogus"}, 2, "", "phantomview: "},
      {{"Result.dat", "Other.dat"}, 2, "", "phantomview: "},
      {{"Missing.dat"}, 1, "", "phantomview: cannot open result file 'Missing.dat'"},
      {{"Result.dat", "--out", "/proc/pictures"},
       1,
       "",
       "phantomview: cannot create the folder '/proc/pictures': No such file or directory"},
      {{"Result.dat", "--out", "/proc"},
       1,
       "",
       "phantomview: cannot write into the folder '/proc': No such file or directory"},
      {{"Result.dat", "--out", "Result.dat"},
       1,
       "",
       "phantomview: cannot create the folder 'Result.dat'"},
  };
  for (const Case& c : cases) {
    // Traces each case by its last argument, the one that makes it differ.
    SCOPED_TRACE(c.arguments.empty() ? "(no arguments)" : c.arguments.back());
    const auto result = run(scratch, c.arguments);
    EXPECT_EQ(result.status, c.status);
    // An empty expected fragment is found at position 0, so "" checks nothing.
    EXPECT_NE(result.output.find(c.inOutput), std::string::npos) << result.output;
    EXPECT_NE(result.error.find(c.inError), std::string::npos) << result.error;
  }
  // No output of a refused run.
  EXPECT_FALSE(fs::exists(scratch.path / "Result-film.png"));
}

TEST(PhantomviewProgram, DrawsUncertaintiesFromTheCompanionAndComparesRuns) {
  const Scratch scratch;
  companion::CompanionData c = testing::emptyCompanion(4);
  // One film cell with mean 1 and error 0.5: a 50 % relative error.
  testing::cell(c.filmTotal, 60, 60) = 1.0;
  testing::cell(c.filmTotalError, 60, 60) = 0.5;
  // Shown in the summary as 0.0100 ± 0.0020.
  c.summary.meanFilmOpen = {0.01, 0.002};
  // The result file is made from the same companion data, so Study.h5 belongs to Study.dat.
  std::ofstream(scratch.path / "Study.dat", std::ios::binary)
      << testing::resultText(testing::resultOf(c));
  companion::writeCompanionFile((scratch.path / "Study.h5").string(), c);

  // --tiff adds TIFF copies of the maps; the companion file adds the error and scatter-fraction
  // maps.
  auto result = run(scratch, {"Study.dat", "--tiff", "--band=1", "--noisy", "mask"});
  EXPECT_EQ(result.status, 0) << result.error;
  EXPECT_EQ(result.error, "");
  EXPECT_NE(result.output.find("0.0100 \u00b1 0.0020"), std::string::npos) << result.output;
  for (const char* name : {"Study-film-error.png", "Study-film-scatter-fraction.png",
                           "Study-film-error.tif", "Study-slice-scatter-error.tif"})
    EXPECT_TRUE(fs::is_regular_file(scratch.path / name)) << name;

  // A run compared with itself is no independent run: not judged (status 3); without
  // uncertainties nothing can be judged either.
  result = run(scratch, {"Study.dat", "--compare", "Study.dat"});
  // Status 3 is the outcome of a comparison that cannot be judged.
  EXPECT_EQ(result.status, 3) << result.error;
  EXPECT_NE(result.output.find("Not independent: A and B have the same inputs and the same random "
                               "numbers (seed 7 of Philox4x32-10"),
            std::string::npos)
      << result.output;
  EXPECT_NE(result.error.find("not independent runs"), std::string::npos) << result.error;
  EXPECT_TRUE(fs::is_regular_file(scratch.path / "Study-vs-Study-film-significance.png"));
  // Result.dat has no companion file yet, so there are no uncertainties to judge by.
  result = run(scratch, {"Result.dat", "--compare=Study.dat"});
  EXPECT_EQ(result.status, 3);
  EXPECT_NE(result.output.find("Verdict: cannot judge"), std::string::npos) << result.output;

  // A companion file of another run is reported and left aside; the pictures are drawn anyway.
  fs::copy_file(scratch.path / "Study.h5", scratch.path / "Result.h5");
  // Result.h5 now exists, but it was written for Study.dat, and its spectrum header differs from
  // Result.dat's.
  result = run(scratch, {"Result.dat"});
  EXPECT_EQ(result.status, 0);
  EXPECT_NE(result.error.find("phantomview: ignoring the companion file 'Result.h5': it does not "
                              "belong to 'Result.dat': its spectrum header line 1"),
            std::string::npos)
      << result.error;
  // With the companion left aside, no error map is drawn, only the plain pictures.
  EXPECT_FALSE(fs::exists(scratch.path / "Result-film-error.png"));
  EXPECT_TRUE(fs::exists(scratch.path / "Result-film.png"));
}

// Results of one name in different folders: each comparison keeps its own outputs; runs of
// different seeds are judged, and the film per cm^2 is 25 times the film per cell.
TEST(PhantomviewProgram, ComparisonsNameTheirOutputsAndFilmMapsComePerArea) {
  const Scratch scratch;
  // Seeds 7, 8 and 9, each in its own folder under the same file name.
  for (const uint64_t seed : {7, 8, 9}) {
    companion::CompanionData c = testing::emptyCompanion(4);
    c.seed = seed;
    testing::cell(c.filmTotal, 60, 60) = 1.0;
    testing::cell(c.filmTotalError, 60, 60) = 0.5;
    // Means of 0.010, 0.011 and 0.012 with error 0.002 each: differences within their
    // uncertainties.
    c.summary.meanFilmOpen = {0.01 + 0.001 * static_cast<double>(seed - 7), 0.002};
    const fs::path folder = scratch.path / ("run" + std::to_string(seed));
    fs::create_directory(folder);
    std::ofstream(folder / "Study.dat", std::ios::binary)
        << testing::resultText(testing::resultOf(c));
    companion::writeCompanionFile((folder / "Study.h5").string(), c);
  }
  // Status 0 when different seeds let the comparison be judged.
  auto result = run(scratch, {"run7/Study.dat", "--compare", "run8/Study.dat"});
  EXPECT_EQ(result.status, 0) << result.error;
  EXPECT_NE(result.output.find("Verdict: A and B AGREE"), std::string::npos) << result.output;
  EXPECT_EQ(result.output.find("Not independent"), std::string::npos) << result.output;
  EXPECT_EQ(result.output.find("Correlated"), std::string::npos) << result.output;
  result = run(scratch, {"run7/Study.dat", "--compare", "run9/Study.dat"});
  EXPECT_EQ(result.status, 0) << result.error;
  // Both outputs carry the compared run's folder in their name, so the second comparison does not
  // overwrite the first.
  EXPECT_TRUE(fs::exists(scratch.path / "run7" / "Study-vs-run8-Study-comparison.txt"));
  EXPECT_TRUE(fs::exists(scratch.path / "run7" / "Study-vs-run9-Study-comparison.txt"));

  result = run(scratch, {"run7/Study.dat", "--per-area", "--csv", "--tiff", "--out", "area"});
  EXPECT_EQ(result.status, 0) << result.error;
  // 0.01 keV per history per 0.04 cm^2 cell is 0.25 keV per history per cm^2.
  EXPECT_NE(result.output.find("mean signal in keV per history per cm\u00b2"), std::string::npos)
      << result.output;
  // The error scales the same way: 0.002 / 0.04 = 0.050.
  EXPECT_NE(result.output.find("0.250 \u00b1 0.050"), std::string::npos) << result.output;
  std::ifstream csv(scratch.path / "area" / "Study-film.csv");
  std::string first;
  std::getline(csv, first);
  // The CSV header states the per-area unit too.
  EXPECT_EQ(first, "# film map, all photons: means, keV per history per cm\u00b2");
}

}  // namespace
}  // namespace phantomview
