// The texts an edition writes into files and reports beside its windows: the exchange-file
// header labels and the wording of the engine's failures. Kept apart from the window layouts so
// that the command-line tools take them without the windows.
#pragma once

#include <array>
#include <string>

#include "engine/exchange_file.h"
#include "engine/failure.h"

namespace editions {

// The wording of every failure reason, indexed by engine::FailureReason. A wording is a text with
// placeholders that the failure's details fill in: {file}, {line}, {text}, {count}, {row},
// {column} (the name of the value, from ValueNames), {detail}.
struct FailureWording {
  std::array<std::string, engine::kFailureReasonCount> Reasons;
  // Names of the six values of a material file's energy row, by engine::Failure::Column.
  std::array<std::string, 6> ValueNames;
  // A line added to a failure that names where a file was looked for ({lookedin}), with or
  // without the folder of its shipped copy ({shipped}); empty: no line.
  std::string LookedIn;
  std::string LookedInWithShippedCopy;
};

struct EditionTexts {
  const char* Code;  // "en" or "ja"
  engine::ExchangeHeaderLabels Header;
  FailureWording Failures;
};

const EditionTexts& EnglishTexts();
const EditionTexts& JapaneseTexts();

// The message of a failure in the wording given; a file that was looked for and not found adds a
// second line saying where it was looked for and where its shipped copy is.
std::string DescribeFailure(const FailureWording& wording, const engine::Failure& failure);

}  // namespace editions
