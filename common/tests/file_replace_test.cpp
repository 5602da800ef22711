// Replacing a file by rename: the new contents arrive whole or not at all, the old file survives
// every failure, and nothing that was not created by the call is removed.
#include "common/file_replace.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace common {
namespace {

namespace fs = std::filesystem;

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

void Write(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

class FileReplaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "file_replace-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_))
      names.insert(entry.path().filename().string());
    return names;
  }

  fs::path dir_;
};

TEST_F(FileReplaceTest, TemporaryNameIsPerProcessInTheSameDirectory) {
  EXPECT_EQ(TemporaryPathFor("dir/B_FLUEN.dat"),
            "dir/B_FLUEN.dat." + std::to_string(getpid()) + ".tmp");
}

TEST_F(FileReplaceTest, ReplacesTheContentsAndLeavesNoTemporaryFile) {
  const std::string target = Path("result.txt");
  ASSERT_EQ(ReplaceFileContents(target, "first\r\n"), std::nullopt);
  EXPECT_EQ(Read(target), "first\r\n");
  ASSERT_EQ(ReplaceFileContents(target, std::string("a\0b", 3)), std::nullopt);
  EXPECT_EQ(Read(target), std::string("a\0b", 3));
  EXPECT_EQ(Names(), std::set<std::string>{"result.txt"});
}

// A failure names the operation and the file and keeps the old file; what stood under the
// temporary name before the call stays there.
TEST_F(FileReplaceTest, FailuresToCreateKeepTheOldFile) {
  const std::string target = Path("result.txt");
  const std::string temporary = TemporaryPathFor(target);
  Write(target, "earlier");
  fs::create_directory(temporary);
  EXPECT_EQ(ReplaceFileContents(target, "new"), "cannot create '" + target + "': Is a directory");
  EXPECT_TRUE(fs::is_directory(temporary));
  EXPECT_EQ(Read(target), "earlier");
  fs::remove(temporary);

  EXPECT_EQ(ReplaceFileContents(Path("missing/result.txt"), "new"),
            "cannot create '" + Path("missing/result.txt") + "': No such file or directory");
  EXPECT_EQ(Names(), std::set<std::string>{"result.txt"});
}

// A file that an earlier process of the same id left under the temporary name is written over
// and becomes the new file.
TEST_F(FileReplaceTest, AFileLeftUnderTheTemporaryNameIsTakenOver) {
  const std::string target = Path("result.txt");
  Write(TemporaryPathFor(target), "a longer text left by a killed run");
  ASSERT_EQ(ReplaceFileContents(target, "new"), std::nullopt);
  EXPECT_EQ(Read(target), "new");
  EXPECT_EQ(Names(), std::set<std::string>{"result.txt"});
}

TEST_F(FileReplaceTest, ADirectoryInPlaceOfTheFileIsKept) {
  const std::string target = Path("result.txt");
  fs::create_directory(target);
  Write(Path("result.txt/kept"), "kept");
  EXPECT_EQ(ReplaceFileContents(target, "new"), "cannot replace '" + target + "': Is a directory");
  EXPECT_EQ(Read(Path("result.txt/kept")), "kept");
  EXPECT_EQ(Names(), std::set<std::string>{"result.txt"});
}

// A file size limit makes writes fail midway (EFBIG instead of the signal): the temporary file
// goes when the call created it and stays when it was there before.
TEST_F(FileReplaceTest, AFailedWriteRemovesOnlyATemporaryFileItCreated) {
  const std::string target = Path("result.txt");
  const std::string temporary = TemporaryPathFor(target);
  rlimit previous{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
  const auto handler = signal(SIGXFSZ, SIG_IGN);
  const auto replaceLimited = [&] {
    rlimit limited = previous;
    limited.rlim_cur = 1000;
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const auto message = ReplaceFileContents(target, std::string(100000, 'x'));
    setrlimit(RLIMIT_FSIZE, &previous);
    return message;
  };
  const std::string message = "cannot write '" + target + "': File too large";
  Write(target, "earlier");
  EXPECT_EQ(replaceLimited(), message);
  EXPECT_EQ(Read(target), "earlier");
  EXPECT_EQ(Names(), std::set<std::string>{"result.txt"});

  Write(temporary, "there before");
  EXPECT_EQ(replaceLimited(), message);
  EXPECT_EQ(Read(target), "earlier");
  EXPECT_TRUE(fs::exists(temporary));
  signal(SIGXFSZ, handler);
}

// A writer that creates the file itself by name (as the HDF5 library does).
std::optional<std::string> WriteByName(const std::string& name, const std::string& content) {
  Write(name, content);
  return std::nullopt;
}

TEST_F(FileReplaceTest, AWriterThatCreatesTheFileByName) {
  const std::string target = Path("result.h5");
  const std::string temporary = TemporaryPathFor(target);
  Write(target, "earlier");

  std::string seen;
  EXPECT_EQ(ReplaceFileWith(target,
                            [&](const std::string& name) {
                              seen = name;
                              return WriteByName(name, "new");
                            }),
            std::nullopt);
  EXPECT_EQ(seen, temporary);
  EXPECT_EQ(Read(target), "new");
  EXPECT_EQ(Names(), std::set<std::string>{"result.h5"});

  // The writer fails after creating part of the file: its file goes, the old one stays.
  EXPECT_EQ(ReplaceFileWith(target,
                            [](const std::string& name) -> std::optional<std::string> {
                              WriteByName(name, "half");
                              return "disk full";
                            }),
            "cannot write '" + target + "': disk full");
  EXPECT_EQ(Read(target), "new");
  EXPECT_EQ(Names(), std::set<std::string>{"result.h5"});

  // The writer reports success without creating anything.
  EXPECT_EQ(ReplaceFileWith(target, [](const std::string&) { return std::nullopt; }),
            "cannot replace '" + target + "': No such file or directory");
  EXPECT_EQ(Read(target), "new");

  // Something holds the temporary name: the writer is not called and the thing is kept.
  fs::create_directory(temporary);
  bool called = false;
  EXPECT_EQ(
      ReplaceFileWith(target,
                      [&](const std::string&) {
                        called = true;
                        return std::nullopt;
                      }),
      "cannot create '" + target + "': the temporary file '" + temporary + "' already exists");
  EXPECT_FALSE(called);
  EXPECT_TRUE(fs::is_directory(temporary));
  EXPECT_EQ(Read(target), "new");
}

// The probe finds what a check of the folder's permission bits misses (root passes them
// everywhere, /proc and read-only mounts refuse files all the same) and leaves nothing behind.
TEST_F(FileReplaceTest, CreationProblemIsFoundBeforeAnyWork) {
  const struct {
    std::string path;
    const char* reason;  // nullptr: the file can be created
  } cases[] = {
      {Path("result.dat"), nullptr},
      {Path("missing/result.dat"), "No such file or directory"},
      {"/proc/result.dat", "No such file or directory"},
      {"/proc/self/result.dat", "No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const std::optional<std::string> problem = CreationProblem(c.path);
    if (c.reason)
      EXPECT_EQ(problem, c.reason);
    else
      EXPECT_EQ(problem, std::nullopt);
  }
  EXPECT_TRUE(Names().empty());
  // An existing file is not touched.
  Write(Path("result.dat"), "old");
  EXPECT_EQ(CreationProblem(Path("result.dat")), std::nullopt);
  EXPECT_EQ(Read(Path("result.dat")), "old");
  EXPECT_EQ(Names(), std::set<std::string>{"result.dat"});
}

}  // namespace
}  // namespace common
