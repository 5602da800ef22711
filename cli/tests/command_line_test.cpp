// The shared command-line conventions, on a small app with the kinds of options the programs
// declare: what each command line gives (status, values, the usage error's wording).
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>

#include "cli/command_line.h"

namespace xray::cli {
namespace {

// What one command line gave: parse's status, the text on each stream, the option values (empty
// when absent or refused) and whether the merge subcommand was reached.
struct Parsed {
  std::optional<int> status;
  std::string out, err;
  std::optional<uint64_t> seed;
  std::optional<int32_t> threads;
  std::optional<std::string> histories;
  bool merged = false;
};

// Builds a new app and Parsed for every line so no value carries over between cases, with the
// kinds of options the programs declare: unsigned and signed whole numbers, text, a flag and a
// subcommand taking positional partials.
Parsed parseLine(std::vector<std::string> args) {
  Parsed p;
  auto app = makeApp("prog", "A test program.");
  app->add_option("--seed", p.seed, "seed");
  app->add_option("--threads", p.threads, "threads");
  app->add_option("--histories", p.histories, "histories");
  bool noWait = false;
  app->add_flag("--no-wait", noWait, "no wait");
  CLI::App* merge = app->add_subcommand("merge", "merge");
  std::vector<std::string> partials;
  merge->add_option("partials", partials, "partials");
  // parse skips argv[0], so "prog" goes in front; otherwise the first typed argument would be
  // lost. The argv pointers point into `args`, which lives until the function returns.
  args.insert(args.begin(), "prog");
  std::vector<const char*> argv;
  for (const std::string& a : args)
    argv.push_back(a.c_str());
  std::ostringstream out, err;
  p.status = parse(*app, static_cast<int>(argv.size()), argv.data(), out, err);
  p.out = out.str();
  p.err = err.str();
  // Read after parsing: whether this line reached "merge".
  p.merged = merge->parsed();
  return p;
}

// Accepted lines check both values; refused lines check only that the error holds the expected
// fragment and starts with "prog: ". For example "010" gives 10 since only decimal digits are
// read, and "-010" into the int32 option gives -10.
TEST(CommandLine, WholeNumbersAreDecimalDigitsAndFitTheirType) {
  struct Case {
    std::vector<std::string> args;
    std::optional<uint64_t> seed;
    std::optional<int32_t> threads;
    const char* message;  // the usage error, or nullptr when the line is accepted
  };
  const Case cases[] = {
      {{"--seed", "7"}, 7, {}, nullptr},
      {{"--seed=18446744073709551615"}, UINT64_MAX, {}, nullptr},
      {{"--seed", "010"}, 10, {}, nullptr},
      {{"--seed", "000"}, 0, {}, nullptr},
      {{"--threads", "-010"}, {}, -10, nullptr},
      {{"--threads", "-3"}, {}, -3, nullptr},  // a range the program checks itself
      {{"--seed", "-1"}, {}, {}, "'-1' is not a whole number of 0 or more (digits 0-9 only)"},
      {{"--seed", "18446744073709551616"},
       {},
       {},
       "is not a whole number of 0 or more (too large)"},
      {{"--seed", "0x10"}, {}, {}, "'0x10' is not a whole number of 0 or more"},
      {{"--seed", "1e3"}, {}, {}, "'1e3' is not a whole number of 0 or more"},
      {{"--seed", ""}, {}, {}, "(no digits)"},
      {{"--threads", "2.5"}, {}, {}, "'2.5' is not a whole number"},
      {{"--threads", "99999999999"}, {}, {}, "--threads"},
  };
  for (const Case& c : cases) {
    // Names the case in failures; the second part is empty for the `--opt=value` form.
    SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
    const Parsed p = parseLine(c.args);
    if (!c.message) {
      EXPECT_FALSE(p.status.has_value()) << p.err;
      EXPECT_EQ(p.seed, c.seed);
      EXPECT_EQ(p.threads, c.threads);
      continue;
    }
    EXPECT_EQ(p.status, UsageErrorStatus);
    EXPECT_NE(p.err.find(c.message), std::string::npos) << p.err;
    // rfind at position 0 returning 0 means the error starts with "prog: ".
    EXPECT_EQ(p.err.rfind("prog: ", 0), 0u) << p.err;
  }
}

// The first error line is compared whole: unknown options in typed order joined by "; ",
// "--thread=2" named without its value, no suggestion for "--colour", and a mistyped subcommand
// suggested too. Every case also prints the "see prog --help" line.
TEST(CommandLine, UnknownArgumentsAreNamedInReadingOrderWithTheNearestOption) {
  struct Case {
    std::vector<std::string> args;
    const char* firstLine;
  };
  const Case cases[] = {
      {{"--sede", "1", "--histroies", "5"},
       "prog: unknown option --sede (did you mean --seed?); unknown option --histroies (did you "
       "mean --histories?)"},
      {{"--no-wiat"}, "prog: unknown option --no-wiat (did you mean --no-wait?)"},
      {{"--histories=5", "--thread=2"}, "prog: unknown option --thread (did you mean --threads?)"},
      {{"--colour", "red"}, "prog: unknown option --colour"},
      {{"mrege", "a.h5"},
       "prog: unexpected argument 'mrege' (did you mean merge?); unexpected argument 'a.h5'"},
      {{"--seed", "1", "extra"}, "prog: unexpected argument 'extra'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const Parsed p = parseLine(c.args);
    EXPECT_EQ(p.status, UsageErrorStatus);
    // With no newline, find gives npos and substr keeps the whole text.
    EXPECT_EQ(p.err.substr(0, p.err.find('\n')), c.firstLine);
    EXPECT_NE(p.err.find("prog: see prog --help\n"), std::string::npos);
  }
}

TEST(CommandLine, HelpVersionAndSubcommandsStillParse) {
  const Parsed help = parseLine({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--seed"), std::string::npos);
  const Parsed version = parseLine({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, versionText("prog") + "\n");
  const Parsed merge = parseLine({"merge", "a.h5", "b.h5"});
  EXPECT_FALSE(merge.status.has_value()) << merge.err;
  EXPECT_TRUE(merge.merged);
}

// "--sed" drops a letter of "--seed", "--reslut" swaps two neighbours and "--nowait" drops a dash;
// "--output" and "x" are too far from every name, so nothing is suggested.
TEST(CommandLine, NearestNameOnlyForLikelyTypingMistakes) {
  const std::vector<std::string> names = {"--seed", "--threads", "--result", "--no-wait", "merge"};
  EXPECT_EQ(nearestName("--sed", names), "--seed");
  EXPECT_EQ(nearestName("--reslut", names), "--result");
  EXPECT_EQ(nearestName("--nowait", names), "--no-wait");
  EXPECT_EQ(nearestName("--output", names), "");
  EXPECT_EQ(nearestName("x", names), "");
}

}  // namespace
}  // namespace xray::cli
