// phantomrun --study on the real program: a study of the described geometry gives the seeded
// run's bytes; a study of another geometry writes its regions and receptor maps into the
// companion file and no result file; refusals end before any work.
#include <gtest/gtest.h>

#include <set>

#include "common/companion/companion_file.h"
#include "common/companion/study_companion.h"
#include "test_support.h"
#include "testing/child_process.h"

namespace phantomrun {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::ScratchDirectory;
using xray::testing::ChildResult;

struct StudyDirectory : ScratchDirectory {
  StudyDirectory() { testing::copyFixtures(*this); }
  ChildResult run(const std::vector<std::string>& arguments) const {
    return xray::testing::runChild({PHANTOMRUN_BINARY, arguments, path.string(), ""});
  }
  std::set<std::string> names() const {
    std::set<std::string> found;
    for (const auto& entry : fs::directory_iterator(path))
      found.insert(entry.path().filename().string());
    return found;
  }
};

// The fixtures' Phantom.dat as a study: 1 mm lead over half the field, 10 cm water, 30 cm
// field, FFD 100 cm.
const std::string Described = R"(# the run of Phantom.dat
[run]
histories = 40000
seed = 7
result = "study.txt"
[source]
file = "B_FLUEN.dat"
source_to_receptor_cm = 100.0
field_width_cm = 30.0
field_height_cm = 30.0
[slab]
thickness_cm = 10.0
[lead]
cover = "half"
thickness_mm = 1.0
)";

TEST(StudyRun, TheDescribedGeometryGivesTheSeededRunsBytes) {
  StudyDirectory dir;
  testing::writeFile(dir.path / "d.toml", Described);
  const ChildResult seeded =
      dir.run({"--seed", "7", "--histories", "40000", "--no-wait", "--result", "seeded.txt"});
  ASSERT_EQ(seeded.status, 0) << seeded.error;
  // Two threads against the seeded run's default: the bytes do not depend on them.
  const ChildResult study = dir.run({"--study", "d.toml", "--data", ".", "--threads", "2"});
  ASSERT_EQ(study.status, 0) << study.error;
  EXPECT_EQ(readFile(dir.path / "study.txt"), readFile(dir.path / "seeded.txt"));
  const auto a = companion::readCompanionFile((dir.path / "seeded.h5").string());
  const auto b = companion::readCompanionFile((dir.path / "study.h5").string());
  EXPECT_EQ(a.filmTotal.values, b.filmTotal.values);
  EXPECT_EQ(a.sliceScatteredError.values, b.sliceScatteredError.values);
  EXPECT_EQ(a.summary.scatterToPrimaryFilmLead.value, b.summary.scatterToPrimaryFilmLead.value);
}

TEST(StudyRun, AnotherGeometryWritesItsRegionsAndNoResultFile) {
  StudyDirectory dir;
  testing::writeFile(dir.path / "s.toml", Described + R"(
[[roi]]
name = "centre"
x_cm = [-1.0, 1.0]
y_cm = [-1.0, 1.0]
[[voi]]
name = "entrance"
x_cm = [-2.0, 2.0]
y_cm = [-2.0, 2.0]
depth_cm = [0.0, 1.0]
)");
  const ChildResult run = dir.run({"--study", "s.toml", "--set", "slab.material=PMMA", "--data",
                                   STUDY_DATA_DIR, "--set", "receptor.pixel_cm=0.5"});
  ASSERT_EQ(run.status, 0) << run.error;
  EXPECT_NE(run.output.find("study.txt not written: the study's geometry does not fit"),
            std::string::npos)
      << run.output;
  EXPECT_FALSE(fs::exists(dir.path / "study.txt"));
  const auto c = companion::readStudyCompanionFile((dir.path / "study.h5").string());
  ASSERT_EQ(c.regions.size(), 2u);
  EXPECT_EQ(c.regions[0].name, "centre");
  EXPECT_FALSE(c.regions[0].inSlab);
  EXPECT_EQ(c.regions[1].depth[1], 1.0);
  EXPECT_EQ(c.regions[1].unit, "keV per history");
  for (const auto& r : c.regions) {
    SCOPED_TRACE(r.name);
    EXPECT_GT(r.primary.value, 0.0);
    EXPECT_GT(r.total.error, 0.0);
    EXPECT_NEAR(r.total.value, r.primary.value + r.scattered.value, 1e-12 * r.total.value);
  }
  // The receptor map holds what the ROI holds: the map's cells inside it add up to the ROI (the
  // ROI's edges fall on cell edges of 0.5 cm).
  double sum = 0.0;
  for (int32_t iy = 0; iy < c.receptorTotal.rows; ++iy) {
    for (int32_t ix = 0; ix < c.receptorTotal.columns; ++ix) {
      const double x = c.x0Cm + (ix + 0.5) * c.pixelCm, y = c.y0Cm + (iy + 0.5) * c.pixelCm;
      if (std::abs(x) < 1.0 && std::abs(y) < 1.0)
        sum += c.receptorTotal.at(iy, ix);
    }
  }
  EXPECT_NEAR(sum, c.regions[0].total.value, 1e-9 * sum);
  EXPECT_EQ(c.receptorTotal.columns, 80);
  // Each bin's share truncated, a little below the histories asked for.
  EXPECT_LE(c.historiesSimulated, 40000u);
  EXPECT_GT(c.historiesSimulated, 39800u);
}

TEST(StudyRun, RefusalsEndBeforeAnyWork) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
    const char* message;
  };
  const Case cases[] = {
      {{"--study", "d.toml", "--seed", "3"}, 2, "--study: the seed and the histories are keys"},
      {{"--set", "slab.thickness_cm=3"}, 2, "--set needs --study"},
      {{"--study", "d.toml", "--set", "slab.thickness_cm=0"},
       2,
       "--set: slab.thickness_cm: 0 cm is out of range"},
      {{"--study", "d.toml", "--set", "source.file=none.csv", "--set", "source.spectrum=csv"},
       1,
       "cannot use input file"},
      {{"--study", "missing.toml"}, 2, "missing.toml: cannot open the study file"},
      {{"--study", "d.toml", "--result", "nodir/r.txt", "--data", "."}, 1, "cannot create"},
  };
  StudyDirectory dir;
  testing::writeFile(dir.path / "d.toml", Described);
  const std::set<std::string> before = dir.names();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    const ChildResult run = dir.run(c.arguments);
    EXPECT_EQ(run.status, c.status);
    EXPECT_NE(run.error.find(c.message), std::string::npos) << run.error;
    EXPECT_EQ(dir.names(), before);
  }
}

}  // namespace
}  // namespace phantomrun
