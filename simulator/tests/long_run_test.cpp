// Long seeded runs: the targets a user can write, the checkpoint file and its refusals, and the
// program's refusals around --target, --checkpoint and resume. The kills at random times and
// the interrupts are in checkpoint_resume_test.sh.
#include <gtest/gtest.h>

#include "checkpoint.h"
#include "run_control.h"
#include "run_setup.h"
#include "run_target.h"
#include "test_support.h"
#include "testing/child_process.h"

namespace phantomrun {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::ScratchDirectory;
using testing::writeFile;
using xray::testing::ChildResult;

// A target is "figure=value" with the value given either as a percentage, spaces allowed before %,
// or as a fraction: "1%" gives 0.01 and "0.5 %" gives 0.005. 100 % is accepted and 2 (200 %) is
// refused.
TEST(RunTarget, ReadsFigureAndRelativeError) {
  struct Case {
    const char* text;
    const char* figure;  // nullptr: refused
    double relative;
  };
  const Case cases[] = {
      {"spr_film_open=1%", "spr_film_open", 0.01},
      {"roi.centre.spr=0.5 %", "roi.centre.spr", 0.005},
      {"lead_to_open=0.02", "lead_to_open", 0.02},
      {"film_open=100%", "film_open", 1.0},
      {"spr_film_open", nullptr, 0},       // no value
      {"=1%", nullptr, 0},                 // no figure
      {"spr_film_open=0%", nullptr, 0},    // nothing reaches 0
      {"spr_film_open=-1%", nullptr, 0},   // signs are not relative errors
      {"spr_film_open=1,5%", nullptr, 0},  // a decimal comma is not read as 1
      {"spr_film_open=2", nullptr, 0},     // 200 %
      {"spr_film_open=1e-2", nullptr, 0},
      {"spr_film_open=.", nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const TargetParse t = parseTarget(c.text);
    // A refused text yields no target, only a problem to report.
    if (!c.figure) {
      EXPECT_FALSE(t.target);
      EXPECT_FALSE(t.problem.empty());
      continue;
    }
    ASSERT_TRUE(t.target) << t.problem;
    EXPECT_EQ(t.target->figure, c.figure);
    EXPECT_DOUBLE_EQ(t.target->relativeError, c.relative);
  }
}

TEST(RunTarget, ReachedOnlyWithAnEstimatedError) {
  // Reached when the error is within the relative bound of the value: 0.02 against 1 % of 2.0 sits
  // exactly on the bound and counts, while 0.021 does not.
  EXPECT_TRUE(targetReached({2.0, 0.02}, 0.01));
  EXPECT_FALSE(targetReached({2.0, 0.021}, 0.01));
  EXPECT_FALSE(targetReached({2.0, 0.0}, 0.01));  // every history alike so far
  EXPECT_FALSE(targetReached({}, 0.01));          // undefined (NaN)
  EXPECT_FALSE(targetReached({0.0, 0.0}, 0.01));
  // The main figure must exist for a 30 cm field, and the list of names shown to users must
  // include spr_film_open.
  EXPECT_NE(findFigure(summaryFigures(xray::FieldCellsFor(30)), MainFigure), nullptr);
  EXPECT_NE(figureNamesText().find("spr_film_open"), std::string::npos);
}

// Fills every field with values that are hard to store: a folder with % and a newline, the largest
// 64-bit seed and sums that need more than 64 bits.
Checkpoint sampleCheckpoint() {
  Checkpoint c;
  c.folder = "/tmp/a folder with % and\nline";
  c.seed = 18446744073709551615ull;
  c.histories = "1e6";
  c.result = "Result.dat";
  c.partK = 2;
  c.partN = 3;
  c.target = "spr_film_open=1%";
  c.checkpointSeconds = 60;
  c.fingerprint = "0123456789abcdef";
  c.inputHashes = {{"Water.mix", "aa"}, {"Phantom.dat", "bb"}};
  c.totalChunks = 61;
  c.firstChunk = 20;
  c.endChunk = 40;
  c.nextChunk = 33;
  c.startTime = "2026-12-13T10:00:00";
  c.cpuSeconds = 12.5;
  c.wallSeconds = 7.25;
  // -(2^100) only fits because Exact is wider than 64 bits, so toWords must split it across
  // several words and keep its sign.
  c.sums.sum[7] = -(static_cast<Exact>(1) << 100);
  c.sums.squares[MomentCells - 1] = 12345;
  c.sums.regionProducts[RegionProducts - 1] = 99;
  c.sums.histories = 212992;
  return c;
}

TEST(CheckpointFile, KeepsEveryNumberAndRefusesDamage) {
  const Checkpoint c = sampleCheckpoint();
  const std::string bytes = checkpointBytes(c);
  const Checkpoint back = parseCheckpoint(bytes, "x.checkpoint");
  EXPECT_EQ(back.folder, c.folder);
  EXPECT_EQ(back.seed, c.seed);
  EXPECT_EQ(back.target, c.target);
  EXPECT_EQ(back.inputHashes, c.inputHashes);
  EXPECT_EQ(back.nextChunk, 33u);
  EXPECT_EQ(back.partK, 2);
  EXPECT_EQ(back.wallSeconds, 7.25);
  EXPECT_EQ(toWords(back.sums), toWords(c.sums));
  EXPECT_EQ(back.sums.histories, 212992u);

  std::string flipped = bytes;
  // Flips the lowest bit of the middle byte; the file's length stays right, so only a content
  // check can catch it.
  flipped[bytes.size() / 2] ^= 1;
  std::string wrongOrder = checkpointBytes([&] {
    Checkpoint d = c;
    // Ends the share at chunk 40 while placing the next chunk at 50; the order 20, 33, 40 passes,
    // and 50 after 40 does not.
    d.nextChunk = 50;  // beyond the end of its share
    return d;
  }());
  const std::pair<std::string, const char*> damaged[] = {
      {bytes.substr(0, bytes.size() - 100), "cut short"},
      {bytes.substr(0, bytes.size() - 1), "cut short"},
      {flipped, "damaged"},
      {"Result.dat is mine\n", "not a checkpoint"},
      {"", "not a checkpoint"},
      {wrongOrder, "not in order"},
  };
  for (const auto& [text, message] : damaged) {
    SCOPED_TRACE(message);
    try {
      parseCheckpoint(text, "x.checkpoint");
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
      // Every refusal begins with the file name it was given, followed by ": ".
      EXPECT_NE(std::string(e.what()).find("x.checkpoint: "), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    }
  }
}

struct RunDirectory : ScratchDirectory {
  RunDirectory() { testing::copyFixtures(*this); }
  ChildResult run(const std::vector<std::string>& arguments) const {
    // Runs the built program inside this directory with the given arguments and empty standard
    // input.
    return xray::testing::runChild({PHANTOMRUN_BINARY, arguments, path.string(), ""});
  }
};

TEST(LongRun, RefusalsBeforeAnyWork) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
    const char* message;
  };
  // Status 2 marks a command line refused before any file is read, and status 1 a checkpoint that
  // cannot be opened or is not one.
  const Case cases[] = {
      {{"--target", "spr_film_open=1%"}, 2, "--target needs --seed"},
      {{"--checkpoint", "60"}, 2, "--checkpoint needs --seed"},
      {{"--seed", "1", "--target", "nothing=1%"}, 2, "no figure 'nothing'"},
      {{"--seed", "1", "--target", "spr_film_open=1,5%"}, 2, "'1,5%' is not a relative error"},
      {{"--seed", "1", "--part", "1/2", "--target", "spr_film_open=1%"}, 2, "a share"},
      {{"--seed", "1", "--checkpoint", "-1"}, 2, "--checkpoint: seconds"},
      {{"resume"}, 2, "checkpoint"},
      {{"resume", "x.checkpoint", "--seed", "2"}, 2, "--seed"},
      {{"resume", "none.checkpoint"}, 1, "cannot open checkpoint"},
      {{"resume", "Phantom.dat"}, 1, "not a checkpoint of phantomrun"},
  };
  RunDirectory dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    const ChildResult run = dir.run(c.arguments);
    EXPECT_EQ(run.status, c.status);
    EXPECT_NE(run.error.find(c.message), std::string::npos) << run.error;
  }
}

// The checkpoint never replaces a file of the user's; a resume refuses inputs that changed.
TEST(LongRun, KeepsTheUsersFilesAndTheRunsInputs) {
  RunDirectory dir;
  // A file of the user's already takes the checkpoint's name: the run must stop with status 1,
  // leave the file unchanged and write no result.
  writeFile(dir.path / "r.dat.checkpoint", "my notes\n");
  const std::vector<std::string> seeded = {
      "--seed", "3", "--no-wait", "--histories", "40000", "--result", "r.dat", "--checkpoint", "0"};
  const ChildResult refused = dir.run(seeded);
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.error.find("is not a checkpoint of phantomrun"), std::string::npos)
      << refused.error;
  EXPECT_EQ(readFile(dir.path / "r.dat.checkpoint"), "my notes\n");
  EXPECT_FALSE(fs::exists(dir.path / "r.dat"));

  fs::remove(dir.path / "r.dat.checkpoint");
  // Once the name is free the same run finishes and removes its checkpoint.
  const ChildResult whole = dir.run(seeded);
  ASSERT_EQ(whole.status, 0) << whole.error;
  EXPECT_FALSE(fs::exists(dir.path / "r.dat.checkpoint"));  // a finished run leaves none

  // A checkpoint of a run whose Phantom.dat was edited since.
  Checkpoint c;
  c.folder = dir.path.string();
  c.seed = 3;
  c.histories = "40000";
  c.result = "r2.dat";
  c.fingerprint = "stale";
  for (const char* name : {"Water.mix", "Water.xfs", "PbMus.dat", "B_FLUEN.dat"})
    c.inputHashes.push_back({name, hashText(readFile(dir.path / name))});
  c.inputHashes.push_back({"Phantom.dat", hashText("before the edit")});
  c.totalChunks = c.endChunk = 3;
  // A successful write gives a false result, as the assertion expects.
  ASSERT_FALSE(writeCheckpoint((dir.path / "r2.dat.checkpoint").string(), c));
  const ChildResult stale = dir.run({"resume", "r2.dat.checkpoint"});
  EXPECT_EQ(stale.status, 1);
  EXPECT_NE(stale.error.find("Phantom.dat has changed since the checkpoint was written"),
            std::string::npos)
      << stale.error;
  // A refused resume writes no result.
  EXPECT_FALSE(fs::exists(dir.path / "r2.dat"));
}

}  // namespace
}  // namespace phantomrun
