// The command-line conventions shared by the tool set's programs, on top of CLI11:
//  - `--help` prints the usage on standard output, `--version` prints "program version", both
//    end with status 0;
//  - options take their value as `--opt value` or `--opt=value`;
//  - a whole-number option takes decimal digits only, an unsigned one without a sign ("-1" is
//    refused rather than wrapped round to 18446744073709551615, "010" is ten, not octal eight);
//  - a usage error (unknown option, missing or malformed value, contradicting options) prints
//    "program: message" on standard error and ends with status 2, before the program does any
//    work; unknown options are named in the order they were typed, each with the nearest valid
//    option when one is close.
// A program declares its options on the App that makeApp returns and calls parse.
#pragma once

#include <CLI/CLI.hpp>

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace xray::cli {

// Exit status of a usage error, as the shell's own utilities use it.
inline constexpr int UsageErrorStatus = 2;

// "program version", as `--version` prints it.
std::string versionText(std::string_view program);

// An App named `program` with the `--help` and `--version` flags.
std::unique_ptr<CLI::App> makeApp(std::string_view program, std::string_view description);

// Parses the arguments (argv[0] is skipped). Returns nothing when the program should go on;
// otherwise the exit status, after printing the help or the version on `out` (status 0) or the
// usage error on `err` (status 2).
std::optional<int> parse(CLI::App& app, int argc, const char* const* argv, std::ostream& out,
                         std::ostream& err);

// Prints "program: message" on `err` and returns UsageErrorStatus: for the contradictions a
// program finds among options that parsed by themselves.
int usageError(std::string_view program, std::string_view message, std::ostream& err);

// The problem with `text` as a whole number written in decimal digits (with a leading '-' only
// when `allowSign`), or nothing when it is one that fits 64 bits.
std::optional<std::string> wholeNumberProblem(std::string_view text, bool allowSign);

// The valid name nearest to `typed` by edit distance (a letter added, dropped, changed or two
// neighbours swapped), when it is close enough to be a likely typing mistake; empty otherwise.
std::string nearestName(std::string_view typed, const std::vector<std::string>& names);

}  // namespace xray::cli
