// Where a missing input file was looked for, and where its shipped copy is: the test program
// runs from the build tree, so the shipped copies are the checkout's data/.
#include "common/data_folder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

namespace common {
namespace {

namespace fs = std::filesystem;

TEST(DataFolderTest, AMissingFileIsLookedForHereAndFoundAmongTheShippedCopies) {
  const fs::path scratch =
      fs::temp_directory_path() / ("data_folder_test_" + std::to_string(getpid()));
  fs::create_directories(scratch / "sub");
  const fs::path before = fs::current_path();
  fs::current_path(scratch);
  const std::optional<std::string> shipped = ShippedDataFolder();
  ASSERT_TRUE(shipped);
  EXPECT_TRUE(fs::exists(fs::path(*shipped) / "Mus-KV.dat"));

  const struct {
    const char* file;
    fs::path lookedIn;
    bool shippedCopy;
  } cases[] = {
      {"Mus-KV.dat", scratch, true},
      {"sub/Water.xfs", scratch / "sub", true},
      {"Mine.mix", scratch, false},
  };
  for (const auto& c : cases) {
    const WhereToLook where = WhereToLookFor(c.file);
    EXPECT_EQ(fs::path(where.LookedIn), c.lookedIn) << c.file;
    EXPECT_EQ(where.ShippedCopyIn, c.shippedCopy ? *shipped : "") << c.file;
  }
  fs::current_path(before);
  fs::remove_all(scratch);
}

}  // namespace
}  // namespace common
