#include "cli/command_line.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <ostream>

#include "cli/version.h"

namespace xray::cli {

namespace {

// CLI11's names of the value types of whole-number options.
constexpr std::string_view UnsignedTypeName = "UINT";
constexpr std::string_view SignedTypeName = "INT";

// Every whole-number option of the app and its subcommands is checked as decimal digits before
// CLI11 converts it (its own conversion takes "-1" for an unsigned option and "010" as octal),
// and handed on without leading zeros.
void checkWholeNumbers(CLI::App& app) {
  for (CLI::Option* option : app.get_options()) {
    const std::string type = option->get_type_name();
    if (type != UnsignedTypeName && type != SignedTypeName)
      continue;
    const bool allowSign = type == SignedTypeName;
    const std::string kind = allowSign ? "a whole number" : "a whole number of 0 or more";
    option->transform(CLI::Validator(
        [allowSign, kind](std::string& text) -> std::string {
          if (const auto problem = wholeNumberProblem(text, allowSign))
            return "'" + text + "' is not " + kind + " (" + *problem + ")";
          const std::size_t sign = text[0] == '-' ? 1 : 0;
          const std::size_t zeros = text.find_first_not_of('0', sign);
          text.erase(sign, std::min(zeros, text.size() - 1) - sign);
          return {};
        },
        allowSign ? "INTEGER" : "UNSIGNED", "decimal whole number"));
  }
  for (CLI::App* sub : app.get_subcommands({}))
    checkWholeNumbers(*sub);
}

// The long option names of `app` and the names of its subcommands, as they are typed.
std::vector<std::string> validNames(const CLI::App& app) {
  std::vector<std::string> names;
  for (const CLI::Option* option : app.get_options()) {
    for (const std::string& name : option->get_lnames())
      names.push_back("--" + name);
  }
  for (const CLI::App* sub : app.get_subcommands({}))
    names.push_back(sub->get_name());
  return names;
}

// The arguments CLI11 left over, in the order they were typed, each unknown option with its
// nearest valid name; a value right after an unknown option is taken to be its value.
std::string extrasMessage(const CLI::App& app, int argc, const char* const* argv) {
  std::vector<std::string> left = app.remaining(true);
  const CLI::App* sub = nullptr;
  for (const CLI::App* s : app.get_subcommands())
    sub = s;
  std::vector<std::string> names = validNames(app);
  if (sub) {
    const std::vector<std::string> more = validNames(*sub);
    names.insert(names.end(), more.begin(), more.end());
  }
  const auto takeLeft = [&](const std::string& argument) {
    const auto at = std::find(left.begin(), left.end(), argument);
    if (at == left.end())
      return false;
    left.erase(at);
    return true;
  };
  std::string message;
  bool afterUnknownOption = false;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (!takeLeft(argument)) {
      afterUnknownOption = false;
      continue;
    }
    const bool isOption = argument.size() > 1 && argument[0] == '-';
    if (!isOption && afterUnknownOption) {
      afterUnknownOption = false;
      continue;
    }
    if (!message.empty())
      message += "; ";
    if (isOption) {
      const std::string name = argument.substr(0, argument.find('='));
      message += "unknown option " + name;
      const std::string nearest = nearestName(name, names);
      if (!nearest.empty())
        message += " (did you mean " + nearest + "?)";
      afterUnknownOption = argument.find('=') == std::string::npos;
    } else {
      message += "unexpected argument '" + argument + "'";
      const std::string nearest = nearestName(argument, names);
      if (!nearest.empty() && nearest[0] != '-')
        message += " (did you mean " + nearest + "?)";
    }
  }
  // Anything CLI11 reports that was not found among the arguments as typed.
  for (const std::string& argument : left)
    message +=
        (message.empty() ? "" : "; ") + std::string("unexpected argument '") + argument + "'";
  return message;
}

// Edit distance with swaps of neighbours (optimal string alignment).
std::size_t editDistance(std::string_view a, std::string_view b) {
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i)
    d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j)
    d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[a.size()][b.size()];
}

}  // namespace

std::string versionText(std::string_view program) {
  return std::string(program) + " " + ProjectVersion;
}

std::unique_ptr<CLI::App> makeApp(std::string_view program, std::string_view description) {
  auto app = std::make_unique<CLI::App>(std::string(description), std::string(program));
  // CLI11's own version flag would print the bare number; ours names the program too.
  const std::string versionHelp = "Print the program's version and end";
  app->add_flag("--version", versionHelp);
  // Options may be given in any order, also after positional arguments.
  app->allow_windows_style_options(false);
  return app;
}

std::optional<int> parse(CLI::App& app, int argc, const char* const* argv, std::ostream& out,
                         std::ostream& err) {
  checkWholeNumbers(app);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    out << app.help();
    return 0;
  } catch (const CLI::CallForAllHelp&) {
    out << app.help("", CLI::AppFormatMode::All);
    return 0;
  } catch (const CLI::ExtrasError&) {
    return usageError(app.get_name(), extrasMessage(app, argc, argv), err);
  } catch (const CLI::ParseError& error) {
    // --version with a malformed companion option is still a usage error; a help request is
    // found by CLI11 before anything else.
    return usageError(app.get_name(), error.what(), err);
  }
  if (app.count("--version") > 0) {
    out << versionText(app.get_name()) << '\n';
    return 0;
  }
  return std::nullopt;
}

int usageError(std::string_view program, std::string_view message, std::ostream& err) {
  err << program << ": " << message << '\n' << program << ": see " << program << " --help\n";
  return UsageErrorStatus;
}

std::optional<std::string> wholeNumberProblem(std::string_view text, bool allowSign) {
  std::string_view digits = text;
  if (allowSign && !digits.empty() && digits[0] == '-')
    digits.remove_prefix(1);
  if (digits.empty())
    return "no digits";
  if (digits.find_first_not_of("0123456789") != std::string_view::npos)
    return allowSign ? "digits 0-9 with an optional '-' only" : "digits 0-9 only";
  // The range of the 64-bit type; a narrower option's own conversion checks its range.
  if (allowSign) {
    int64_t value = 0;
    if (std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc())
      return "too large";
  } else {
    uint64_t value = 0;
    if (std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc())
      return "too large";
  }
  return std::nullopt;
}

std::string nearestName(std::string_view typed, const std::vector<std::string>& names) {
  std::string best;
  std::size_t bestDistance = 0;
  for (const std::string& name : names) {
    const std::size_t distance = editDistance(typed, name);
    if (best.empty() || distance < bestDistance) {
      best = name;
      bestDistance = distance;
    }
  }
  // Two edits, or a third of a long name: beyond that the suggestion is a guess.
  const std::size_t core =
      typed.size() > 2 && typed.substr(0, 2) == "--" ? typed.size() - 2 : typed.size();
  const std::size_t allowed = std::max<std::size_t>(2, core / 3);
  return !best.empty() && bestDistance <= allowed ? best : std::string();
}

}  // namespace xray::cli
