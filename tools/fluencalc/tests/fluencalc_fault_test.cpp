// Injected faults on the exchange file: the real fluencalc program, as a child process, cannot
// write B_FLUEN.dat. It must say so, end with a non-zero status and leave the B_FLUEN.dat of
// the calculation before byte for byte as it was, with no temporary file left behind.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/tests/synthetic_attenuation.h"
#include "engine/tests/test_support.h"
#include "tools/testing/child_process.h"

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

TEST_F(FluencalcFaultTest, AFailedWriteReportsItAndKeepsTheEarlierFile) {
  struct Case {
    const char* name;
    void (*spoil)(const fs::path& dir);
    long fileSizeLimit;
    const char* message;
  };
  const Case cases[] = {
      // Root ignores permission bits; a directory where the temporary file goes stops it.
      {"temporary name taken by a directory",
       [](const fs::path& d) { fs::create_directory(d / "B_FLUEN.dat.tmp"); }, -1,
       "B_FLUEN.dat: cannot be written (Is a directory)"},
      // 1000 bytes hold the header and a few data lines: the write fails midway.
      {"file size limit", [](const fs::path&) {}, 1000, "B_FLUEN.dat: writing failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.spoil(dir_);
    ChildOptions options = Options({"--kv", "120"});
    options.fileSizeLimit = c.fileSizeLimit;
    const auto run = runChild(options);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.error.find(c.message), std::string::npos) << run.error;
    EXPECT_EQ(ReadFile("B_FLUEN.dat"), earlier_);
    // A directory in the way is not the program's to remove; its own temporary file is gone.
    EXPECT_EQ(fs::is_directory(dir_ / "B_FLUEN.dat.tmp"), c.fileSizeLimit < 0);
    EXPECT_EQ(fs::exists(dir_ / "B_FLUEN.dat.tmp"), c.fileSizeLimit < 0);
    fs::remove_all(dir_ / "B_FLUEN.dat.tmp");
  }
}

TEST_F(FluencalcFaultTest, ADirectoryInPlaceOfTheFileIsReportedAndKept) {
  fs::remove(dir_ / "B_FLUEN.dat");
  fs::create_directory(dir_ / "B_FLUEN.dat");
  WriteFile("B_FLUEN.dat/kept", "kept");
  const auto run = runChild(Options({}));
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.error.find("B_FLUEN.dat: cannot be replaced (Is a directory)"), std::string::npos)
      << run.error;
  EXPECT_EQ(ReadFile("B_FLUEN.dat/kept"), "kept");
  EXPECT_FALSE(fs::exists(dir_ / "B_FLUEN.dat.tmp"));
}

}  // namespace
}  // namespace fluencalc
