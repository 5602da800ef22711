// The real program, run with piped input on the fixture files.
#include <gtest/gtest.h>

#include <memory>

#include "input_data.h"
#include "test_support.h"

namespace phantomrun {
namespace {

using testing::readFile;
using testing::ScratchDirectory;
using testing::splitLines;

// The exit status and the whole of standard output and standard error of one run.
struct ProgramRun {
  int status;
  std::string out, err;
};

// Runs phantomrun in `dir` with `input` on standard input and the given locale.
ProgramRun runProgram(const ScratchDirectory& dir, const std::string& input,
                      const std::string& locale = "C.UTF-8") {
  // The input goes through a file in the run directory, and the shell redirects the three streams
  // there. So stdin.txt, stdout.txt and stderr.txt are left beside the inputs.
  testing::writeFile(dir.path / "stdin.txt", input);
  const std::string command = "cd '" + dir.path.string() + "' && LC_ALL=" + locale + " '" +
                              PHANTOMRUN_BINARY + "' < stdin.txt > stdout.txt 2> stderr.txt";
  // `std::system` returns a wait status, and `WEXITSTATUS` takes the program's exit code from it.
  const int status = std::system(command.c_str());
  return {WEXITSTATUS(status), readFile(dir.path / "stdout.txt"),
          readFile(dir.path / "stderr.txt")};
}

// Builds the expected standard output using the program's own loaders, so the progress lines
// follow the fixture files. A bin from 2 to `binLimit` gets a line only if its photon count for
// the histories is at least 1. For example, bin 7 of 120 prints " *   7 / 120".
std::vector<std::string> expectedConsole(const ScratchDirectory& dir) {
  const SpectrumTable spectrum = loadSpectrumTable(dir.file("B_FLUEN.dat"));
  const RunParameters p = loadRunParameters(dir.file("Phantom.dat"));
  std::vector<std::string> lines = {" ",
                                    "      ******    Monte Carlo simulation    ******",
                                    " ",
                                    "            シミュレーションが終了するまで",
                                    "      このウィンドウ上での操作は行なわないで下さい",
                                    " ",
                                    "            Do not operate on this window",
                                    "            until the simulation is finished.",
                                    " ",
                                    "        ---  Enter キーを押すとスタートします ---",
                                    "         ---   Push Enter key to start   ---",
                                    " <<< Monte Carlo Simulation >>>",
                                    " ",
                                    " Start time =",
                                    " "};
  for (int ib = 2; ib <= spectrum.binLimit; ++ib) {
    if (binPhotonCount(spectrum, p.histories, ib) < 1)
      continue;
    char line[32];
    std::snprintf(line, sizeof line, " * %3d / %3d", ib, spectrum.binLimit);
    lines.push_back(line);
  }
  for (const char* l :
       {" ", " Start time =", " ", " Finish time =", " ", "  ---      計算が終了しました    ---",
        "  ---   Simulation was finished  ---", " ", "  ---   Enter キーを押して下さい ---",
        "  ---       Push Enter key       ---", "Stop - Program terminated."}) {
    lines.push_back(l);
  }
  return lines;
}

// The time lines hold hh:mm:ss in three 2-character fields; only their label is compared.
std::vector<std::string> withoutTimes(std::vector<std::string> lines) {
  for (std::string& line : lines) {
    for (const std::string label : {" Start time =", " Finish time ="}) {
      if (line.rfind(label, 0) == 0 && line.size() == label.size() + 8 &&
          line[label.size() + 2] == ':') {
        line = label;
      }
    }
  }
  return lines;
}

// Two runs without a seed, one with two Enters and one with no input at all, must give the same
// console and a byte-identical result file. Standard error must be empty.
TEST(PhantomrunTest, RunsEndToEndAndTwoRunsAreByteIdentical) {
  ScratchDirectory dir;
  testing::copyFixtures(dir);
  const ProgramRun first = runProgram(dir, "\n\n");
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.err, "");
  const auto console = withoutTimes(splitLines(first.out, "\n"));
  EXPECT_EQ(console, expectedConsole(dir));
  const std::string result = readFile(dir.path / "result.txt");
  const auto lines = splitLines(result, "\r\n");
  ASSERT_EQ(lines.size(), 2214u);
  // The last two bytes show that the final line also ends with CRLF.
  EXPECT_EQ(result.substr(result.size() - 2), "\r\n");
  EXPECT_EQ(lines[0], " Constant potential           ");
  EXPECT_EQ(lines[9], " Pb thickness =  1.000 mm");
  EXPECT_EQ(lines[13], " History =   .2E+05 photons");
  EXPECT_NE(result.find("E+0"), std::string::npos);

  // End of input at both waits counts as Enter.
  const ProgramRun second = runProgram(dir, "");
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(withoutTimes(splitLines(second.out, "\n")), console);
  EXPECT_EQ(readFile(dir.path / "result.txt"), result);
}

TEST(PhantomrunTest, JapaneseLinesInShiftJisOutsideUtf8Locales) {
  ScratchDirectory dir;
  testing::copyFixtures(dir);
  const ProgramRun run = runProgram(dir, "", "C");
  ASSERT_EQ(run.status, 0) << run.err;
  const auto lines = splitLines(run.out, "\n");
  EXPECT_EQ(lines.at(3).size(), 42u);
  EXPECT_EQ(lines.at(4).size(), 50u);
  EXPECT_EQ(lines.at(9).size(), 49u);
  EXPECT_EQ(lines.at(3).substr(12, 2), "\x83\x56");
}

// The first run answers the prompt with typed.txt, and the result is written under that name. The
// second run's input runs out at the prompt, so it ends with an error and never prints the closing
// line.
TEST(PhantomrunTest, BlankResultNameIsAskedForAndEndOfInputEndsWithAnError) {
  ScratchDirectory dir;
  testing::copyFixtures(dir);
  testing::replaceLine(dir.path / "Phantom.dat", 6, "   ");
  const ProgramRun typed = runProgram(dir, "\n\n\ntyped.txt\n\n");
  ASSERT_EQ(typed.status, 0) << typed.err;
  EXPECT_NE(typed.out.find("File name missing or blank - please enter file name\nUNIT 1? "),
            std::string::npos);
  EXPECT_EQ(splitLines(readFile(dir.path / "typed.txt"), "\r\n").size(), 2214u);

  const ProgramRun ended = runProgram(dir, "\n\n");
  EXPECT_NE(ended.status, 0);
  EXPECT_NE(ended.err.find("no result file name"), std::string::npos) << ended.err;
  EXPECT_EQ(ended.out.find("Stop - Program terminated."), std::string::npos);
}

TEST(PhantomrunTest, FailuresEndWithAMessageAndNonZeroStatus) {
  {
    ScratchDirectory dir;
    testing::copyFixtures(dir);
    std::filesystem::remove(dir.path / "Water.mix");
    const ProgramRun run = runProgram(dir, "\n\n");
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(run.out, "");  // no banner
    EXPECT_NE(run.err.find("Water.mix"), std::string::npos) << run.err;
    // It says where it looked and where the shipped copy is (the checkout's data/ here).
    EXPECT_NE(
        run.err.find("phantomrun: looked for Water.mix in " +
                     std::filesystem::canonical(dir.path).string() + "; the shipped copy is in "),
        std::string::npos)
        << run.err;
    EXPECT_FALSE(std::filesystem::exists(dir.path / "Water.mix"));  // never created
  }
  {
    ScratchDirectory dir;
    testing::copyFixtures(dir);
    // A thickness that is not a number is refused before the banner, and the message names the
    // file and the line.
    testing::replaceLine(dir.path / "Phantom.dat", 2, "ten");
    const ProgramRun run = runProgram(dir, "\n\n");
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("Phantom.dat, line 2"), std::string::npos) << run.err;
  }
  {
    ScratchDirectory dir;
    testing::copyFixtures(dir);
    testing::replaceLine(dir.path / "Phantom.dat", 6, "nodir/result.txt");
    const ProgramRun run = runProgram(dir, "\n\n");
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.err.find("cannot create 'nodir/result.txt'"), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace phantomrun
