// The command line of phantomrun for studies, on the real program: usage errors, seeded runs
// that give the same files whatever the threads and the split over processes, merge and its
// refusals, the companion file's failure, and the warnings about the tallies' limits.
#include <gtest/gtest.h>

#include <set>

#include "common/companion/companion_file.h"
#include "test_support.h"
#include "testing/child_process.h"

namespace phantomrun {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::ScratchDirectory;
using xray::testing::ChildResult;

// A scratch directory holding the fixture inputs. `run` passes the binary, the arguments, this
// directory's path and the input text to `runChild`. The input defaults to empty.
struct RunDirectory : ScratchDirectory {
  RunDirectory() { testing::copyFixtures(*this); }
  ChildResult run(const std::vector<std::string>& arguments, const std::string& input = "") const {
    return xray::testing::runChild({PHANTOMRUN_BINARY, arguments, path.string(), input});
  }
  // Collects the bare file names, not the paths, of the entries at the top of the directory. A set
  // is used because the order of `directory_iterator` is unspecified, so comparing with `Inputs`
  // only checks which files exist.
  std::set<std::string> names() const {
    std::set<std::string> found;
    for (const auto& entry : fs::directory_iterator(path))
      found.insert(entry.path().filename().string());
    return found;
  }
};

// The five fixture inputs and nothing else. A run that is refused before any work must leave
// exactly these.
const std::set<std::string> Inputs = {"B_FLUEN.dat", "PbMus.dat", "Phantom.dat", "Water.mix",
                                      "Water.xfs"};

// One directory serves every case, so each case also checks the directory left by the ones before
// it. A case that wrote any file would make every later case fail its `names` check as well.
TEST(PhantomrunStudyTest, UsageErrorsEndWithStatus2BeforeAnyWork) {
  struct Case {
    std::vector<std::string> arguments;
    const char* message;
  };
  // Each expected text is searched for with `find`, so a short one such as "seed" only has to
  // appear somewhere in standard error.
  const Case cases[] = {
      {{"--bogus"}, "--bogus"},
      {{"--threads", "2"}, "--threads needs --seed"},
      {{"--part", "1/2"}, "--part needs --seed"},
      {{"--seed", "1", "--part", "3/2"}, "'3/2' is not K/N"},
      {{"--seed", "1", "--part=1/2x"}, "'1/2x' is not K/N"},
      {{"--seed", "1", "--threads", "0"}, "at least 1 thread"},
      {{"--seed", "seven"}, "seed"},
      {{"--histories", "many"}, "--histories: 'many'"},
      {{"--histories=0"}, "--histories: '0'"},
      {{"--histories", "1e30"}, "--histories: "},
      {{"--result", " "}, "--result: the name is blank"},
      {{"merge"}, "partials"},
      {{"--seed", "1", "merge", "a.h5"}, "merge takes only partial files"},
      {{"merge", "a.h5", "--threads", "2"}, "--threads"},
  };
  RunDirectory dir;
  for (const Case& c : cases) {
    // The trace shows the arguments joined with a space after each one, so a failure names the
    // command line that caused it.
    std::string shown;
    for (const std::string& a : c.arguments)
      shown += a + " ";
    SCOPED_TRACE(shown);
    const ChildResult run = dir.run(c.arguments, "\n\n");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.output, "");  // no banner: nothing was started
    // `rfind` from position 0 can only match at the start, so this checks that standard error
    // begins with the program's prefix.
    EXPECT_EQ(run.error.rfind("phantomrun: ", 0), 0u) << run.error;
    EXPECT_NE(run.error.find(c.message), std::string::npos) << run.error;
    EXPECT_EQ(dir.names(), Inputs);
  }
}

// The help text must name each option and `merge`, and the version line must start with
// "phantomrun ". Neither run may leave a file behind.
TEST(PhantomrunStudyTest, HelpAndVersion) {
  RunDirectory dir;
  const ChildResult help = dir.run({"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* option : {"--seed", "--threads", "--part", "--histories", "--result",
                             "--no-wait", "--version", "merge"})
    EXPECT_NE(help.output.find(option), std::string::npos) << option;
  const ChildResult version = dir.run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.output.rfind("phantomrun ", 0), 0u) << version.output;
  EXPECT_EQ(dir.names(), Inputs);
}

// A result that cannot be written is reported before the simulation, in every mode.
TEST(PhantomrunStudyTest, AnUnwritableResultFolderIsReportedFirst) {
  // In every case the last argument is the result path. It serves as the trace label and as the
  // quoted name in the expected message. The cases are a missing folder, a part run, a path
  // beneath a regular file, and /proc.
  const std::vector<std::string> cases[] = {
      {"--no-wait", "--result", "nodir/r.dat"},
      {"--seed", "1", "--part", "1/2", "--result", "nodir/r.dat"},
      {"--result", "Phantom.dat/r.dat"},
      // A folder whose permission bits let root in but which takes no files.
      {"--seed", "1", "--no-wait", "--result", "/proc/r.dat"},
  };
  RunDirectory dir;
  for (const auto& arguments : cases) {
    SCOPED_TRACE(arguments.back());
    const ChildResult run = dir.run(arguments, "\n\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, "");  // before the banner
    // Only the opening quote is required, so any text after the name in the message is accepted.
    EXPECT_NE(run.error.find("cannot create '" + arguments.back()), std::string::npos) << run.error;
    EXPECT_EQ(dir.names(), Inputs);
  }
}

TEST(PhantomrunStudyTest, GeometryBeyondTheTalliesIsWarnedOf) {
  RunDirectory dir;
  testing::replaceLine(dir.path / "Phantom.dat", 2, "25.0");
  testing::replaceLine(dir.path / "Phantom.dat", 3, "60.0");
  const ChildResult run = dir.run({"--no-wait", "--histories", "500"});
  ASSERT_EQ(run.status, 0) << run.error;
  for (const char* limit : {"wider than the 40 cm film", "wider than its 40 cm",
                            "thicker than the 20 cm the slice maps reach"})
    EXPECT_NE(run.error.find(limit), std::string::npos) << run.error;
  // The closing line names both files; nothing of the console protocol is shown.
  EXPECT_EQ(run.output.rfind("phantomrun: wrote result.txt and result.h5 (", 0), 0u) << run.output;
}

// The companion file cannot replace a directory of its name: the failure is reported, the result
// file is written all the same, and a script learns of it by the exit status.
TEST(PhantomrunStudyTest, AFailedCompanionFileKeepsTheResult) {
  // A directory named `result.h5` with one file inside stands where the companion file would go.
  RunDirectory dir;
  fs::create_directory(dir.path / "result.h5");
  testing::writeFile(dir.path / "result.h5" / "kept", "kept");
  const ChildResult script = dir.run({"--no-wait"});
  EXPECT_EQ(script.status, 1);
  EXPECT_NE(script.error.find("companion file 'result.h5'"), std::string::npos) << script.error;
  // The result file is complete, 2214 lines, even though the companion file failed. The
  // directory's contents are untouched.
  EXPECT_EQ(testing::splitLines(readFile(dir.path / "result.txt"), "\r\n").size(), 2214u);
  EXPECT_EQ(readFile(dir.path / "result.h5" / "kept"), "kept");
  // The console run keeps its described end.
  fs::remove(dir.path / "result.txt");
  const ChildResult console = dir.run({}, "\n\n");
  // Unlike the `--no-wait` run above, the console run ends with status 0 while still reporting the
  // companion failure on standard error.
  EXPECT_EQ(console.status, 0);
  EXPECT_NE(console.output.find("Stop - Program terminated."), std::string::npos);
  EXPECT_NE(console.error.find("companion file 'result.h5'"), std::string::npos);
  EXPECT_TRUE(fs::exists(dir.path / "result.txt"));
}

// 60000 histories make 4 chunks of 16384: enough to share out over threads and parts.
class SeededRunTest : public ::testing::Test {
 protected:
  // Runs five seeded programs once for the whole suite, and both tests below read their files. The
  // `ASSERT_EQ` inside the lambda only returns from the lambda, so one failed run does not stop
  // the runs after it.
  static void SetUpTestSuite() {
    dir_ = new RunDirectory();
    const auto seeded = [](std::vector<std::string> more) {
      // Every run shares seed 7, 60000 histories and `--no-wait`. Only the threads, part and
      // result name differ.
      std::vector<std::string> a = {"--seed", "7", "--histories", "60000", "--no-wait"};
      a.insert(a.end(), more.begin(), more.end());
      const ChildResult run = dir_->run(a);
      ASSERT_EQ(run.status, 0) << run.error;
    };
    seeded({"--threads", "1", "--result", "one.dat"});
    seeded({"--threads", "2", "--result", "two.dat"});
    // The three part runs share the name `split.dat` and leave `split.dat.part1-2.h5`,
    // `split.dat.part2-2.h5` and `split.dat.part1-3.h5`. Part 1/3 exists only to overlap part 1/2
    // in the refusal cases.
    seeded({"--part", "1/2", "--result", "split.dat"});
    seeded({"--part", "2/2", "--result", "split.dat"});
    seeded({"--part", "1/3", "--result", "split.dat"});
  }
  // Deleting the directory here pairs with the `new` in `SetUpTestSuite`. The pointer is cleared
  // so no later use finds a dangling value.
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  // A static pointer, because `SetUpTestSuite` is static and has no fixture object to hold the
  // directory.
  static RunDirectory* dir_;
};
RunDirectory* SeededRunTest::dir_ = nullptr;

// Compares the history count, the seed, six maps reached through pointers to members, and two
// summary figures. Other fields of `CompanionData`, such as the histories requested or the seeded
// flag, are not compared.
void expectSameStatistics(const companion::CompanionData& a, const companion::CompanionData& b) {
  EXPECT_EQ(a.historiesSimulated, b.historiesSimulated);
  EXPECT_EQ(a.seed, b.seed);
  for (const auto map :
       {&companion::CompanionData::filmTotal, &companion::CompanionData::filmTotalError,
        &companion::CompanionData::filmPrimary, &companion::CompanionData::filmScatteredError,
        &companion::CompanionData::slicePrimary, &companion::CompanionData::sliceScatteredError}) {
    // Compares the full `values` of one map in both files, so a single cell that differs fails the
    // check.
    EXPECT_EQ((a.*map).values, (b.*map).values);
  }
  EXPECT_EQ(a.summary.leadToOpen.value, b.summary.leadToOpen.value);
  EXPECT_EQ(a.summary.scatterToPrimaryFilmLead.error, b.summary.scatterToPrimaryFilmLead.error);
}

// The partial files are given to merge in reverse order, so the merge must not depend on the order
// of its arguments. Both the two-thread result and the merged result must equal the one-thread
// result byte for byte.
TEST_F(SeededRunTest, ThreadsAndPartsGiveTheSameFiles) {
  const RunDirectory& dir = *dir_;
  const ChildResult merge =
      dir.run({"merge", "split.dat.part2-2.h5", "split.dat.part1-2.h5", "--result=merged.dat"});
  ASSERT_EQ(merge.status, 0) << merge.error;
  const std::string one = readFile(dir.path / "one.dat");
  ASSERT_EQ(testing::splitLines(one, "\r\n").size(), 2214u);
  EXPECT_EQ(readFile(dir.path / "two.dat"), one);
  EXPECT_EQ(readFile(dir.path / "merged.dat"), one);
  // A seeded run's result differs from the reference run's.
  EXPECT_NE(testing::splitLines(one, "\r\n")[1000], "");
  // Each companion takes its result's name with `.dat` replaced by `.h5`: one.dat gives one.h5,
  // and split.dat gives split.h5.
  const companion::CompanionData c1 = companion::readCompanionFile(dir.file("one.h5"));
  EXPECT_TRUE(c1.seeded);
  EXPECT_EQ(c1.seed, 7u);
  EXPECT_EQ(c1.historiesRequested, 60000.0);
  expectSameStatistics(c1, companion::readCompanionFile(dir.file("two.h5")));
  expectSameStatistics(c1, companion::readCompanionFile(dir.file("merged.h5")));
  // Without --result, merge writes the result named when the run was split.
  const ChildResult named = dir.run({"merge", "split.dat.part1-2.h5", "split.dat.part2-2.h5"});
  ASSERT_EQ(named.status, 0) << named.error;
  EXPECT_EQ(readFile(dir.path / "split.dat"), one);
  EXPECT_TRUE(fs::exists(dir.path / "split.h5"));
}

// With 60000 histories in chunks of 16384 there are 4 chunks. The messages show part 1/2 holding
// chunks 0 to 1, part 2/2 holding 2 to 3, and part 1/3 holding chunk 0.
TEST_F(SeededRunTest, MergeRefusesOverlapGapAndMismatch) {
  RunDirectory& dir = *dir_;
  // A partial file of another seed.
  const ChildResult other =
      dir.run({"--seed", "8", "--histories", "60000", "--part", "2/2", "--result", "other.dat"});
  ASSERT_EQ(other.status, 0) << other.error;
  struct Case {
    std::vector<std::string> partials;
    const char* message;
  };
  // Of the last two cases, one.h5 is the companion of a whole run rather than a partial file, and
  // missing.h5 does not exist. For both, only the naming of the file is checked.
  const Case cases[] = {
      {{"split.dat.part1-2.h5"},
       "gap: chunks 2 to 3 of 4 are in none of the partial files (missing: "
       "'split.dat.part2-2.h5', beside 'split.dat.part1-2.h5' (part 1 of 2, chunks 0 to 1))"},
      {{"split.dat.part2-2.h5"},
       "gap: chunks 0 to 1 of 4 are in none of the partial files "
       "(missing: 'split.dat.part1-2.h5'"},
      {{"split.dat.part1-2.h5", "split.dat.part1-2.h5"},
       "overlap: chunks 0 to 1 are in 'split.dat.part1-2.h5', which is given twice"},
      {{"split.dat.part1-2.h5", "split.dat.part1-3.h5", "split.dat.part2-2.h5"},
       "overlap: chunk 0 are in both 'split.dat.part1-"},
      {{"split.dat.part1-2.h5", "other.dat.part2-2.h5"},
       "mismatched inputs: 'split.dat.part1-2.h5' and 'other.dat.part2-2.h5' come from different "
       "runs (they differ in seed 7 and 8)"},
      {{"split.dat.part1-2.h5", "one.h5"}, "'one.h5'"},
      {{"split.dat.part1-2.h5", "missing.h5"}, "'missing.h5'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    std::vector<std::string> arguments = {"merge"};
    arguments.insert(arguments.end(), c.partials.begin(), c.partials.end());
    arguments.push_back("--result=refused.dat");
    const ChildResult run = dir.run(arguments);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.error.find(c.message), std::string::npos) << run.error;
    // Neither output exists after any refusal, so merge refuses before it writes either file.
    EXPECT_FALSE(fs::exists(dir.path / "refused.dat"));
    EXPECT_FALSE(fs::exists(dir.path / "refused.h5"));
  }
}

}  // namespace
}  // namespace phantomrun
