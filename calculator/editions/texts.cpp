// Filling a failure wording with the failure's details.
#include "calculator/editions/texts.h"

#include <filesystem>
#include <string_view>

namespace editions {

namespace {

std::string Fill(const FailureWording& wording, const std::string& pattern,
                 const engine::Failure& failure) {
  auto value_name = [&]() -> std::string {
    if (failure.Column < 0 || failure.Column >= static_cast<int>(wording.ValueNames.size()))
      return {};
    return wording.ValueNames[static_cast<std::size_t>(failure.Column)];
  };
  // One pass from left to right: a detail put in is never read again as a placeholder, so a
  // typed text that looks like one stays as typed.
  std::string message;
  std::size_t at = 0;
  while (at < pattern.size()) {
    const std::size_t open = pattern.find('{', at);
    const std::size_t close = open == std::string::npos ? open : pattern.find('}', open);
    if (close == std::string::npos) {
      message.append(pattern, at, std::string::npos);
      break;
    }
    message.append(pattern, at, open - at);
    const std::string_view name(pattern.data() + open + 1, close - open - 1);
    if (name == "file") {
      message += failure.File;
    } else if (name == "line") {
      message += std::to_string(failure.Line);
    } else if (name == "text") {
      message += failure.Text;
    } else if (name == "count") {
      message += std::to_string(failure.Count);
    } else if (name == "row") {
      message += std::to_string(failure.Row);
    } else if (name == "column") {
      message += value_name();
    } else if (name == "detail") {
      message += failure.Detail;
    } else if (name == "lookedin") {
      message += failure.LookedIn;
    } else if (name == "shipped") {
      message += failure.ShippedCopyIn;
    } else {
      message.append(pattern, open, close - open + 1);  // not a placeholder: kept as written
    }
    at = close + 1;
  }
  return message;
}

}  // namespace

std::string DescribeFailure(const FailureWording& wording, const engine::Failure& failure) {
  std::string message =
      Fill(wording, wording.Reasons[static_cast<std::size_t>(failure.Reason)], failure);
  if (!failure.LookedIn.empty()) {
    const std::string& where =
        failure.ShippedCopyIn.empty() ? wording.LookedIn : wording.LookedInWithShippedCopy;
    // The line names the folder, so the file goes by its bare name ("Looked for X.ele in
    // /usr/share/xray-toolset", not the folder twice).
    engine::Failure bare = failure;
    const std::string name = std::filesystem::path(failure.File).filename().string();
    if (!name.empty())
      bare.File = name;
    if (!where.empty())
      message += "\n" + Fill(wording, where, bare);
  }
  return message;
}

}  // namespace editions
