#include "merge.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>

#include "common/companion/companion_file.h"
#include "common/film_region.h"
#include "history_tallies.h"
#include "result_file.h"
#include "run_setup.h"
#include "run_statistics.h"

namespace phantomrun {

namespace {

std::string chunkText(uint64_t first, uint64_t end) {
  return end - first == 1 ? "chunk " + std::to_string(first)
                          : "chunks " + std::to_string(first) + " to " + std::to_string(end - 1);
}

// The partial files come from one run: the same input files, parameters, seed and version.
void checkSameRun(const std::vector<companion::PartialData>& parts,
                  const std::vector<std::string>& names) {
  const companion::PartialState& first = parts[0].state;
  for (std::size_t i = 1; i < parts.size(); ++i) {
    const companion::PartialState& s = parts[i].state;
    if (s.fingerprint == first.fingerprint)
      continue;
    std::string what = "the run parameters, the seed or the program version";
    for (std::size_t f = 0; f < s.inputHashes.size() && f < first.inputHashes.size(); ++f) {
      if (s.inputHashes[f] != first.inputHashes[f]) {
        what = s.inputHashes[f][0];
        break;
      }
    }
    throw std::runtime_error("mismatched inputs: '" + names[0] + "' and '" + names[i] +
                             "' come from different runs (they differ in " + what + ")");
  }
}

// Every chunk exactly once: sorted by their first chunk, each share starts where the previous
// one ended.
void checkEveryChunkOnce(const std::vector<companion::PartialData>& parts,
                         const std::vector<std::string>& names) {
  const uint64_t totalChunks = parts[0].state.totalChunks;
  std::vector<std::size_t> order(parts.size());
  for (std::size_t i = 0; i < order.size(); ++i)
    order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return parts[a].state.firstChunk < parts[b].state.firstChunk;
  });
  const auto gap = [&](uint64_t first, uint64_t end) {
    return std::runtime_error("gap: " + chunkText(first, end) + " of " +
                              std::to_string(totalChunks) + " are in none of the partial files");
  };
  uint64_t covered = 0;
  std::size_t previous = order[0];
  for (const std::size_t i : order) {
    const companion::PartialState& s = parts[i].state;
    if (s.firstChunk < covered) {
      throw std::runtime_error(
          "overlap: " + chunkText(s.firstChunk, std::min(covered, s.endChunk)) + " are in both '" +
          names[previous] + "' and '" + names[i] + "'");
    }
    if (s.firstChunk > covered)
      throw gap(covered, s.firstChunk);
    covered = s.endChunk;
    previous = i;
  }
  if (covered < totalChunks)
    throw gap(covered, totalChunks);
}

// The run's description: the first share's, with the times spanning all shares, the processor
// time summed and the wall time of the longest share.
companion::CompanionData combinedDescription(const std::vector<companion::PartialData>& parts) {
  companion::CompanionData c = parts[0].companion;
  c.cpuSeconds = 0.0;
  c.wallSeconds = 0.0;
  for (const companion::PartialData& p : parts) {
    c.startTime = std::min(c.startTime, p.companion.startTime);
    c.endTime = std::max(c.endTime, p.companion.endTime);
    c.cpuSeconds += p.companion.cpuSeconds;
    c.wallSeconds = std::max(c.wallSeconds, p.companion.wallSeconds);
  }
  return c;
}

}  // namespace

MergeOutcome mergePartialFiles(const std::vector<std::string>& partials,
                               const std::optional<std::string>& resultName) {
  std::vector<companion::PartialData> parts;
  for (const std::string& name : partials)
    parts.push_back(companion::readPartialFile(name));
  checkSameRun(parts, partials);
  checkEveryChunkOnce(parts, partials);
  const companion::PartialState& first = parts[0].state;

  ExactSums total;
  for (const companion::PartialData& p : parts) {
    ExactSums share;
    if (!fromWords(p.state.exactWords, p.companion.historiesSimulated, share))
      throw std::runtime_error("a partial file holds sums of the wrong size");
    addInto(total, share);
  }
  if (total.histories != first.totalHistories)
    throw std::runtime_error("the partial files hold " + std::to_string(total.histories) +
                             " histories instead of the run's " +
                             std::to_string(first.totalHistories));

  MergeOutcome outcome;
  outcome.partials = parts.size();
  outcome.resultName = resultName.value_or(first.resultName);
  outcome.companionName = companionFileName(outcome.resultName);
  if (const auto problem = folderProblem(outcome.resultName))
    throw std::runtime_error("cannot create '" + outcome.resultName + "': " + *problem);

  companion::CompanionData c = combinedDescription(parts);
  describeStatistics(total, xray::FieldCellsFor(c.fieldSizeCm), c);

  RunParameters parameters;
  parameters.leadThickness = static_cast<float>(c.leadThicknessMm);
  parameters.phantomThickness = static_cast<float>(c.phantomThicknessCm);
  parameters.fieldSize = static_cast<float>(c.fieldSizeCm);
  parameters.ffd = static_cast<float>(c.ffdCm);
  parameters.histories = static_cast<float>(c.historiesRequested);
  std::array<std::string, 10> header;
  for (int i = 0; i < 9; ++i)
    header[static_cast<std::size_t>(i + 1)] = first.resultHeader[static_cast<std::size_t>(i)];
  auto tallies = std::make_unique<Tallies>();
  talliesFromExact(total, *tallies);
  writeResultFile(outcome.resultName, header, parameters, *tallies);
  companion::writeCompanionFile(outcome.companionName, c);
  return outcome;
}

}  // namespace phantomrun
