// Injected faults on the real phantomrun program, run as a child process: a result file that
// cannot be written, a kill during the simulation and during the final write, end of input at
// every console wait, and the memory of a long run. Whatever happens, a result file of an
// earlier run stays byte for byte as it was, and no partial file is left behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <set>
#include <thread>

#include "test_support.h"
#include "testing/child_process.h"

namespace phantomrun {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::replaceLine;
using testing::ScratchDirectory;
using xray::testing::ChildOptions;
using xray::testing::ChildResult;

constexpr const char* EarlierResult = "result of an earlier run\r\n";

// The fixture inputs and an earlier result.txt.
struct RunDirectory : ScratchDirectory {
  RunDirectory() {
    testing::copyFixtures(*this);
    testing::writeFile(path / "result.txt", EarlierResult);
  }
  ChildOptions options(const std::string& input = "\n\n") const {
    ChildOptions o{PHANTOMRUN_BINARY, {}, path.string(), input};
    return o;
  }
  // Every file name in the directory: the five inputs and the result file, nothing half-written.
  std::set<std::string> names() const {
    std::set<std::string> found;
    for (const auto& entry : fs::directory_iterator(path))
      found.insert(entry.path().filename().string());
    return found;
  }
};

const std::set<std::string> InputsAndResult = {"B_FLUEN.dat", "PbMus.dat", "Phantom.dat",
                                               "Water.mix",   "Water.xfs", "result.txt"};

std::string temporaryName(pid_t pid) {
  return "result.txt." + std::to_string(pid) + ".tmp";
}

TEST(PhantomrunFaultTest, AResultFileThatCannotBeWrittenKeepsTheEarlierOne) {
  struct Case {
    const char* name;
    bool directoryAtTemporaryName;
    long fileSizeLimit;
    const char* message;
  };
  const Case cases[] = {
      // Root ignores permission bits; a directory where the temporary file goes stops it.
      {"temporary name taken by a directory", true, -1,
       "cannot create 'result.txt': Is a directory"},
      // The result file is about 1 MB; the limit stops it after 100 kB.
      {"file size limit", false, 100000, "cannot write 'result.txt': File too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunDirectory dir;
    ChildOptions options = dir.options();
    options.fileSizeLimit = c.fileSizeLimit;
    auto child = xray::testing::spawnChild(options, [&](pid_t pid) {
      if (c.directoryAtTemporaryName)
        fs::create_directory(dir.path / temporaryName(pid));
    });
    const ChildResult run = xray::testing::finishChild(child);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.error.find(c.message), std::string::npos) << run.error;
    EXPECT_EQ(run.output.find("Stop - Program terminated."), std::string::npos);
    EXPECT_EQ(readFile(dir.path / "result.txt"), EarlierResult);
    std::set<std::string> expected = InputsAndResult;
    if (c.directoryAtTemporaryName)
      expected.insert(temporaryName(child.pid));
    EXPECT_EQ(dir.names(), expected);
  }
}

TEST(PhantomrunFaultTest, ADirectoryInPlaceOfTheResultFileIsReportedAndKept) {
  RunDirectory dir;
  fs::remove(dir.path / "result.txt");
  fs::create_directory(dir.path / "result.txt");
  testing::writeFile(dir.path / "result.txt" / "kept", "kept");
  const ChildResult run = xray::testing::runChild(dir.options());
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.error.find("cannot replace 'result.txt': Is a directory"), std::string::npos)
      << run.error;
  EXPECT_EQ(readFile(dir.path / "result.txt" / "kept"), "kept");
  EXPECT_EQ(dir.names(), InputsAndResult);
}

TEST(PhantomrunFaultTest, KilledDuringTheSimulationLeavesTheEarlierResult) {
  RunDirectory dir;
  // Long enough that the run is still simulating when the first progress line arrives.
  replaceLine(dir.path / "Phantom.dat", 5, "1.0E7");
  auto child = xray::testing::spawnChild(dir.options());
  std::string seen;
  ASSERT_TRUE(xray::testing::readUntilLine(child, " * ", seen)) << seen;
  kill(child.pid, SIGKILL);
  const ChildResult run = xray::testing::finishChild(child);
  EXPECT_EQ(run.signal, SIGKILL);
  EXPECT_EQ(readFile(dir.path / "result.txt"), EarlierResult);
  EXPECT_EQ(dir.names(), InputsAndResult);
}

TEST(PhantomrunFaultTest, KilledDuringTheFinalWriteLeavesTheEarlierResult) {
  RunDirectory dir;
  // The temporary file is a pipe that this test reads: the program writes into it and blocks
  // once the pipe is full, so it is certainly in the middle of writing when it is killed.
  std::string pipeName;
  auto child = xray::testing::spawnChild(dir.options(), [&](pid_t pid) {
    pipeName = (dir.path / temporaryName(pid)).string();
    ASSERT_EQ(mkfifo(pipeName.c_str(), 0600), 0);
  });
  const int pipe = open(pipeName.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(pipe, 0);
  std::string written;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  // A quarter of the file: the header, the parameters and part of the film map.
  while (written.size() < 256 * 1024 && std::chrono::steady_clock::now() < deadline) {
    char buffer[65536];
    const ssize_t n = read(pipe, buffer, sizeof buffer);
    if (n > 0) {
      written.append(buffer, static_cast<std::size_t>(n));
      continue;
    }
    int status;
    ASSERT_EQ(waitpid(child.pid, &status, WNOHANG), 0) << "phantomrun ended before writing";
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_GE(written.size(), 256u * 1024u);
  kill(child.pid, SIGKILL);
  close(pipe);
  const ChildResult run = xray::testing::finishChild(child);
  EXPECT_EQ(run.signal, SIGKILL);
  EXPECT_EQ(written.substr(0, 32), " Constant potential           \r\n");
  EXPECT_EQ(readFile(dir.path / "result.txt"), EarlierResult);
  fs::remove(pipeName);
  EXPECT_EQ(dir.names(), InputsAndResult);
}

TEST(PhantomrunFaultTest, EndOfInputAtEveryConsoleWait) {
  struct Case {
    const char* name;
    std::string input;
    bool closedInput;
    bool blankResultName;
    bool completes;  // writes the result and ends with status 0; else a message and status 1
  };
  const Case cases[] = {
      {"at the first wait", "", false, false, true},
      {"at the second wait", "\n", false, false, true},
      {"input closed", "", true, false, true},
      {"at the file name prompt", "\n", false, true, false},
      {"after a blank file name", "\n  \n", false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunDirectory dir;
    if (c.blankResultName)
      replaceLine(dir.path / "Phantom.dat", 6, " ");
    ChildOptions options = dir.options(c.input);
    options.closedInput = c.closedInput;
    const ChildResult run = xray::testing::runChild(options);
    EXPECT_TRUE(run.exited);
    if (c.completes) {
      EXPECT_EQ(run.status, 0) << run.error;
      EXPECT_NE(run.output.find("Stop - Program terminated.\n"), std::string::npos);
      EXPECT_EQ(testing::splitLines(readFile(dir.path / "result.txt"), "\r\n").size(), 2214u);
    } else {
      EXPECT_EQ(run.status, 1);
      EXPECT_NE(run.error.find("no result file name"), std::string::npos) << run.error;
      EXPECT_EQ(readFile(dir.path / "result.txt"), EarlierResult);
    }
    // A completed run also writes the companion file beside the result.
    std::set<std::string> expected = InputsAndResult;
    if (c.completes)
      expected.insert("result.h5");
    EXPECT_EQ(dir.names(), expected);
  }
}

// The run holds fixed tables and tallies and allocates nothing per photon: ten times the
// histories must not need more memory. (The full measurement, 10^6 against 10^8 histories, is
// tools/measure-run-memory.sh.)
TEST(PhantomrunFaultTest, MemoryStaysFlatAsTheHistoriesGrow) {
#if defined(__SANITIZE_ADDRESS__)
  // AddressSanitizer keeps freed blocks in quarantine instead of reusing them, so the peak grows
  // with the number of non-zero cells formatted into the result file, not with the histories.
  GTEST_SKIP() << "peak memory under AddressSanitizer measures its quarantine";
#endif
  long peakKb[2];
  const char* histories[2] = {"1.0E5", "1.0E6"};
  for (int k = 0; k < 2; ++k) {
    RunDirectory dir;
    replaceLine(dir.path / "Phantom.dat", 5, histories[k]);
    const ChildResult run = xray::testing::runChild(dir.options());
    ASSERT_EQ(run.status, 0) << run.error;
    peakKb[k] = run.peakMemoryKb;
  }
  EXPECT_LT(peakKb[1] - peakKb[0], 1024) << peakKb[0] << " kB, then " << peakKb[1] << " kB";
  // About 6 MB in all: the program, about 1 MB of tables and tallies, the 1 MB result text.
  EXPECT_LT(peakKb[1], 32 * 1024);
}

}  // namespace
}  // namespace phantomrun
