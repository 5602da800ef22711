// What phantomrun says to a command line or an input it cannot use as given, on the real
// program: a table of command lines and inputs with the exit status, the message and whether
// anything was simulated or written. Every refusal comes before the simulation.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "test_support.h"
#include "testing/child_process.h"

namespace phantomrun {
namespace {

namespace fs = std::filesystem;
using testing::replaceLine;
using testing::ScratchDirectory;
using xray::testing::ChildResult;

struct RunDirectory : ScratchDirectory {
  RunDirectory() { testing::copyFixtures(*this); }
  ChildResult run(const std::vector<std::string>& arguments, const std::string& input) const {
    return xray::testing::runChild({PHANTOMRUN_BINARY, arguments, path.string(), input});
  }
  std::set<std::string> names() const {
    std::set<std::string> found;
    for (const auto& entry : fs::directory_iterator(path))
      found.insert(entry.path().filename().string());
    return found;
  }
};

const std::set<std::string> Inputs = {"B_FLUEN.dat", "PbMus.dat", "Phantom.dat", "Water.mix",
                                      "Water.xfs"};

TEST(PhantomrunMessagesTest, EachLineGivesItsStatusAndMessage) {
  using Spoil = std::function<void(const fs::path&)>;
  const Spoil asShipped = [](const fs::path&) {};
  struct Case {
    const char* name;
    Spoil spoil;
    std::vector<std::string> arguments;
    int status;
    const char* message;  // on standard error
    bool written;         // the result file is there at the end
  };
  const Case cases[] = {
      // Numbers on the command line are numbers, and the option at fault is named.
      {"negative seed",
       asShipped,
       {"--seed", "-1", "--no-wait"},
       2,
       "phantomrun: --seed: '-1' is not a whole number of 0 or more (digits 0-9 only)",
       false},
      {"misspelt options",
       asShipped,
       {"--sede", "1", "--no-wiat"},
       2,
       "phantomrun: unknown option --sede (did you mean --seed?); unknown option --no-wiat (did "
       "you mean --no-wait?)",
       false},
      {"histories beyond a bin's count",
       asShipped,
       {"--seed", "1", "--histories", "1e20", "--no-wait"},
       2,
       "phantomrun: --histories: the number of histories is too large",
       false},
      {"histories too few for a photon",
       asShipped,
       {"--seed", "1", "--histories", "1", "--no-wait"},
       2,
       "phantomrun: --histories: the number of histories (1) is too small",
       false},
      // No prompt for a name that nobody could answer.
      {"blank name without the console",
       [](const fs::path& d) { replaceLine(d / "Phantom.dat", 6, "   "); },
       {"--seed", "1", "--histories", "2000", "--no-wait"},
       2,
       "phantomrun: --no-wait: Phantom.dat line 6 (the result file name) is blank",
       false},
      // Every figure undefined: refused before the banner, in the console run too.
      {"no field, console run",
       [](const fs::path& d) { replaceLine(d / "Phantom.dat", 3, "0"); },
       {},
       1,
       "phantomrun: cannot use input file Phantom.dat, line 3: the field size (0 cm) must be at "
       "least 0.2 cm",
       false},
      {"no field, seeded run",
       [](const fs::path& d) { replaceLine(d / "Phantom.dat", 3, "0.0"); },
       {"--seed", "1", "--no-wait"},
       1,
       "Phantom.dat, line 3: the field size (0 cm)",
       false},
      // A decimal comma is read as described, and said.
      {"decimal comma",
       [](const fs::path& d) { replaceLine(d / "Phantom.dat", 2, "10,5"); },
       {"--seed", "1", "--histories", "2000", "--no-wait"},
       0,
       "phantomrun: warning: Phantom.dat, line 2: the phantom thickness '10,5' is read as 10 (the "
       "decimal point is '.'; a comma ends the value)",
       true},
      {"decimal comma, console run",
       [](const fs::path& d) { replaceLine(d / "Phantom.dat", 5, "2000,5"); },
       {},
       0,
       "phantomrun: warning: Phantom.dat, line 5: the number of histories '2000,5' is read as 2000",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunDirectory dir;
    c.spoil(dir.path);
    const ChildResult run = dir.run(c.arguments, "\n\n");
    EXPECT_EQ(run.status, c.status) << run.error;
    EXPECT_NE(run.error.find(c.message), std::string::npos) << run.error;
    EXPECT_EQ(run.output.find("UNIT"), std::string::npos) << run.output;
    if (c.status != 0) {
      EXPECT_EQ(run.output, "");  // refused before the banner and before any progress
    }
    EXPECT_EQ(dir.names().count("result.txt"), c.written ? 1u : 0u);
  }
}

// A name longer than the 30 columns the console run reads: the console run cuts it and says
// so, a seeded run takes the whole name.
TEST(PhantomrunMessagesTest, LongResultNamesAreWholeInStudiesAndCutWithAWordInTheConsoleRun) {
  const std::string name = "result-of-a-long-study-named-in-full.txt";
  RunDirectory dir;
  replaceLine(dir.path / "Phantom.dat", 6, name);
  const ChildResult seeded = dir.run({"--seed", "1", "--histories", "2000", "--no-wait"}, "");
  EXPECT_EQ(seeded.status, 0) << seeded.error;
  EXPECT_EQ(seeded.error.find("warning"), std::string::npos) << seeded.error;
  EXPECT_TRUE(fs::exists(dir.path / name));
  const ChildResult console = dir.run({}, "\n\n");
  EXPECT_EQ(console.status, 0) << console.error;
  EXPECT_NE(console.error.find("phantomrun: warning: Phantom.dat, line 6: the result file name is "
                               "cut after 30 characters to '" +
                               name.substr(0, 30) + "'"),
            std::string::npos)
      << console.error;
  EXPECT_TRUE(fs::exists(dir.path / name.substr(0, 30)));
}

// An empty folder: every missing input file at once, and where the shipped copies are.
TEST(PhantomrunMessagesTest, AnEmptyFolderNamesEveryMissingFile) {
  ScratchDirectory dir;
  const ChildResult run =
      xray::testing::runChild({PHANTOMRUN_BINARY, {"--no-wait"}, dir.path.string(), ""});
  EXPECT_EQ(run.status, 1);
  const std::string folder = fs::canonical(dir.path).string();
  for (const std::string& line : std::vector<std::string>{
           "phantomrun: cannot use input file Water.mix: cannot open for reading",
           "phantomrun: looked for Water.mix in " + folder + "; the shipped copy is in ",
           "phantomrun: missing as well in " + folder +
               ": Water.xfs, PbMus.dat, Phantom.dat (shipped copies in ",
           "); B_FLUEN.dat\n",
           "phantomrun: B_FLUEN.dat is the spectrum: write it with fluencalc"}) {
    EXPECT_NE(run.error.find(line), std::string::npos) << line << "\nnot in\n" << run.error;
  }
}

// A file of the companion's name that phantomrun did not write is kept; the result is written,
// and a script learns of the missing companion file by the status.
TEST(PhantomrunMessagesTest, AFileOfAnotherProgramInPlaceOfTheCompanionIsKept) {
  RunDirectory dir;
  testing::writeFile(dir.path / "result.h5", "the user's own notes");
  const ChildResult run = dir.run({"--seed", "1", "--histories", "2000", "--no-wait"}, "");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.error.find("phantomrun: warning: 'result.h5': a file of that name is there that "
                           "phantomrun did not write"),
            std::string::npos)
      << run.error;
  EXPECT_NE(run.error.find("companion file 'result.h5' not written"), std::string::npos);
  EXPECT_EQ(testing::readFile(dir.path / "result.h5"), "the user's own notes");
  EXPECT_TRUE(fs::exists(dir.path / "result.txt"));
}

}  // namespace
}  // namespace phantomrun
