#include "cli/command_line.h"

#include <ostream>

#include "cli/version.h"

namespace xray::cli {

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
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    out << app.help();
    return 0;
  } catch (const CLI::CallForAllHelp&) {
    out << app.help("", CLI::AppFormatMode::All);
    return 0;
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

}  // namespace xray::cli
