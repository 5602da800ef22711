// A locale whose decimal separator is a comma, for tests that prove numbers are read and
// written with "." whatever the process locale. The window toolkit sets the locale from the
// user's environment, so a German or French desktop would otherwise put commas into files.
#pragma once

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace engine::testing {

// Switches LC_NUMERIC to German (decimal comma), compiling the locale into a temporary folder
// with localedef when the system has none installed. Returns false when neither works.
inline bool UseDecimalCommaLocale() {
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr)
    return true;
  static const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / "xray_tests_locales";
  if (!std::filesystem::exists(dir / "de_DE.UTF-8")) {
    std::filesystem::create_directories(dir);
    const std::string command =
        "localedef -i de_DE -f UTF-8 '" + (dir / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0 && !std::filesystem::exists(dir / "de_DE.UTF-8"))
      return false;
  }
  setenv("LOCPATH", dir.c_str(), 1);
  const bool ok = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
  unsetenv("LOCPATH");
  return ok;
}

// Restores the C locale's numbers when a test ends.
struct RestoreNumericLocale {
  ~RestoreNumericLocale() { std::setlocale(LC_NUMERIC, "C"); }
};

}  // namespace engine::testing
