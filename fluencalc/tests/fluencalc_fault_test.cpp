// Injected faults on the exchange file: the real fluencalc program, as a child process, cannot
// write B_FLUEN.dat. It must say so, end with a non-zero status and leave the B_FLUEN.dat of
// the calculation before byte for byte as it was, with no temporary file left behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "testing/child_process.h"
#include "testing/engine/synthetic_attenuation.h"
#include "testing/engine/test_support.h"

namespace fluencalc {
namespace {

namespace fs = std::filesystem;
using xray::testing::ChildOptions;
using xray::testing::runChild;

class FluencalcFaultTest : public engine::testing::ScratchDirectory {
 protected:
  void SetUp() override {
    ScratchDirectory::SetUp();
    WriteFile("Mus-KV.dat", engine::testing::SyntheticTableText());
    // The file of an earlier calculation, at another tube voltage than the failing one.
    const auto earlier = runChild(Options({"--kv", "80"}));
    ASSERT_EQ(earlier.status, 0) << earlier.error;
    earlier_ = ReadFile("B_FLUEN.dat");
  }
  ChildOptions Options(std::vector<std::string> arguments) const {
    return {FLUENCALC_BINARY, std::move(arguments), dir_.string(), ""};
  }
  std::string earlier_;
};

// The program's temporary file: B_FLUEN.dat.<process id>.tmp.
fs::path TemporaryFile(const fs::path& dir, pid_t pid) {
  return dir / ("B_FLUEN.dat." + std::to_string(pid) + ".tmp");
}

TEST_F(FluencalcFaultTest, AFailedWriteReportsItAndKeepsTheEarlierFile) {
  struct Case {
    const char* name;
    bool directoryAtTemporaryName;
    long fileSizeLimit;
    const char* message;
  };
  const Case cases[] = {
      // Root ignores permission bits; a directory where the temporary file goes stops it.
      {"temporary name taken by a directory", true, -1,
       "cannot create 'B_FLUEN.dat': Is a directory"},
      // 1000 bytes hold the header and a few data lines: the write fails midway.
      {"file size limit", false, 1000, "cannot write 'B_FLUEN.dat': File too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChildOptions options = Options({"--kv", "120"});
    options.fileSizeLimit = c.fileSizeLimit;
    auto child = xray::testing::spawnChild(options, [&](pid_t pid) {
      if (c.directoryAtTemporaryName)
        fs::create_directory(TemporaryFile(dir_, pid));
    });
    const auto run = xray::testing::finishChild(child);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.error.find(c.message), std::string::npos) << run.error;
    EXPECT_EQ(ReadFile("B_FLUEN.dat"), earlier_);
    // A directory in the way is not the program's to remove; its own temporary file is gone.
    EXPECT_EQ(fs::is_directory(TemporaryFile(dir_, child.pid)), c.directoryAtTemporaryName);
    EXPECT_EQ(fs::exists(TemporaryFile(dir_, child.pid)), c.directoryAtTemporaryName);
    fs::remove_all(TemporaryFile(dir_, child.pid));
  }
}

TEST_F(FluencalcFaultTest, ADirectoryInPlaceOfTheFileIsReportedAndKept) {
  fs::remove(dir_ / "B_FLUEN.dat");
  fs::create_directory(dir_ / "B_FLUEN.dat");
  WriteFile("B_FLUEN.dat/kept", "kept");
  const auto run = runChild(Options({}));
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.error.find("--out 'B_FLUEN.dat' is a folder"), std::string::npos) << run.error;
  EXPECT_EQ(ReadFile("B_FLUEN.dat/kept"), "kept");
  // Only the directory and the attenuation table are left, no temporary file.
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir_))
    names.insert(entry.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"B_FLUEN.dat", "Mus-KV.dat"}));
}

}  // namespace
}  // namespace fluencalc
