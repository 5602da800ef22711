/*
 * Builds what phantomview draws from a result path. The result file is read first, and any failure
 * there propagates to the caller. The companion file beside it is then looked for, read and
 * checked against the result. Only a companion file that both reads and belongs to the result
 * feeds viewOfCompanion; in every other case a warning goes to `warnings` and the result-only view
 * is returned.
 */
#include "view_loader.h"

#include <filesystem>
#include <ostream>
#include <stdexcept>

#include "common/companion/companion_file.h"

namespace phantomview {

std::string companionPathOf(const std::string& resultPath) {
  // replace_extension swaps the last extension, or appends one when there is none, so "Result.dat"
  // and "Result" both give "Result.h5".
  return std::filesystem::path(resultPath).replace_extension(".h5").string();
}

ViewData loadView(const std::string& resultPath, std::ostream& warnings) {
  namespace fs = std::filesystem;
  const ResultData result = readResultFile(resultPath);
  const std::string resultName = fs::path(resultPath).filename().string();
  const std::string companionPath = companionPathOf(resultPath);
  std::error_code error;
  // The error_code overload of exists returns false instead of throwing when the check itself
  // fails, so an unreadable folder counts as no companion file.
  if (!fs::exists(companionPath, error))
    return viewOfResult(result, resultName);
  // Writes the warning and returns the result-only view, so each rejection path ends in a single
  // return.
  const auto leaveAside = [&](const std::string& why) {
    warnings << "phantomview: ignoring the companion file '" << companionPath << "': " << why
             << "; drawing from the result file alone, without uncertainties\n";
    return viewOfResult(result, resultName);
  };
  companion::CompanionData data;
  try {
    data = companion::readCompanionFile(companionPath);
  } catch (const std::exception& failure) {
    return leaveAside(failure.what());
  }
  // Checked only after a successful read; the mismatch reason is appended to the warning.
  if (const auto mismatch = companionMismatch(result, data))
    return leaveAside("it does not belong to '" + resultPath + "': " + *mismatch);
  return viewOfCompanion(result, resultName, data, fs::path(companionPath).filename().string());
}

}  // namespace phantomview
