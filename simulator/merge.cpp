/*
 * Combines the partial files of a split seeded run into one result file and one companion file.
 * mergePartialFiles reads every partial file first. checkSameRun then compares their fingerprints,
 * listing the differing inputs through differences() on a mismatch. checkEveryChunkOnce orders the
 * shares by first chunk and throws on any overlap or gap. The shares' exact sums are then added
 * and checked against the run's history count, turned into tallies, and written with the first
 * share's header, while combinedDescription merges the shares' time records for the companion.
 * Every failure is a std::runtime_error carrying the text to show.
 */
#include "merge.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>

#include "common/companion/companion_file.h"
#include "common/film_region.h"
#include "history_tallies.h"
#include "result_file.h"
#include "run_setup.h"
#include "run_statistics.h"
#include "study_run.h"

namespace phantomrun {

namespace {

// `end` is one past the last chunk: (5, 6) gives "chunk 5" and (0, 4) gives "chunks 0 to 3".
std::string chunkText(uint64_t first, uint64_t end) {
  return end - first == 1 ? "chunk " + std::to_string(first)
                          : "chunks " + std::to_string(first) + " to " + std::to_string(end - 1);
}

// "'Result.dat.part1-4.h5' (part 1 of 4, chunks 0 to 3)".
std::string partText(const std::string& name, const companion::PartialState& s) {
  return "'" + name + "' (part " + std::to_string(s.part) + " of " + std::to_string(s.parts) +
         ", " + chunkText(s.firstChunk, s.endChunk) + ")";
}

// Nine significant digits, so two values that differ only beyond the ninth digit print alike in
// the message.
std::string numberText(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", value);
  return text;
}

// What tells two partial files of different runs apart, with the values of both: an input
// file, a run parameter, the seed, the chunk size or the program version.
std::vector<std::string> differences(const companion::PartialData& a,
                                     const companion::PartialData& b) {
  std::vector<std::string> found;
  // Hashes are compared by position, up to the shorter list; element 0 of an entry serves as the
  // file's name in the message.
  for (std::size_t f = 0; f < a.state.inputHashes.size() && f < b.state.inputHashes.size(); ++f) {
    if (a.state.inputHashes[f] != b.state.inputHashes[f])
      found.push_back("the bytes of " + a.state.inputHashes[f][0]);
  }
  const companion::CompanionData& ca = a.companion;
  const companion::CompanionData& cb = b.companion;
  // Each parameter is compared exactly with !=; "histories" is the requested count, not the
  // simulated one, which differs from share to share.
  const struct {
    const char* name;
    double a, b;
    const char* unit;
  } values[] = {
      {"lead thickness", ca.leadThicknessMm, cb.leadThicknessMm, " mm"},
      {"phantom thickness", ca.phantomThicknessCm, cb.phantomThicknessCm, " cm"},
      {"field size", ca.fieldSizeCm, cb.fieldSizeCm, " cm"},
      {"FFD", ca.ffdCm, cb.ffdCm, " cm"},
      {"histories", ca.historiesRequested, cb.historiesRequested, ""},
  };
  for (const auto& v : values) {
    if (v.a != v.b)
      found.push_back(std::string(v.name) + " " + numberText(v.a) + v.unit + " and " +
                      numberText(v.b) + v.unit);
  }
  if (ca.seed != cb.seed)
    found.push_back("seed " + std::to_string(ca.seed) + " and " + std::to_string(cb.seed));
  if (a.state.chunkSize != b.state.chunkSize)
    found.push_back("chunk size " + std::to_string(a.state.chunkSize) + " and " +
                    std::to_string(b.state.chunkSize));
  if (ca.programVersion != cb.programVersion)
    found.push_back("program version " + ca.programVersion + " and " + cb.programVersion);
  return found;
}

// The partial files come from one run: the same input files, parameters, seed and version.
void checkSameRun(const std::vector<companion::PartialData>& parts,
                  const std::vector<std::string>& names) {
  // parts must not be empty; the merge subcommand's required partials argument gives at least one.
  // Each file is compared with the first, and an equal fingerprint passes without further checks.
  // On a mismatch the differences found are joined with commas; when none of the compared fields
  // differ, the message names the fingerprint itself.
  const companion::PartialState& first = parts[0].state;
  for (std::size_t i = 1; i < parts.size(); ++i) {
    const companion::PartialState& s = parts[i].state;
    if (s.fingerprint == first.fingerprint)
      continue;
    std::string what;
    for (const std::string& d : differences(parts[0], parts[i]))
      what += (what.empty() ? "" : ", ") + d;
    if (what.empty())
      what = "what their fingerprints cover";
    throw std::runtime_error("mismatched inputs: '" + names[0] + "' and '" + names[i] +
                             "' come from different runs (they differ in " + what + ")");
  }
}

// The partial file names of a split into `parts` whose shares hold some of the chunks
// first .. end - 1.
std::string missingPartNames(const companion::PartialState& s, uint64_t first, uint64_t end) {
  // Rebuilds every share of the split with partOfChunks and names each one whose chunk range meets
  // [first, end). Shares holding no chunks are skipped, so they are never named as missing.
  std::string names;
  for (int32_t k = 1; k <= s.parts; ++k) {
    const ChunkRange share = partOfChunks(s.totalChunks, k, s.parts);
    if (share.first < end && share.end > first && share.end > share.first)
      names += (names.empty() ? "'" : ", '") + partialFileName(s.resultName, k, s.parts) + "'";
  }
  return names;
}

// Every chunk exactly once: sorted by their first chunk, each share starts where the previous
// one ended. A fault names the part files concerned.
void checkEveryChunkOnce(const std::vector<companion::PartialData>& parts,
                         const std::vector<std::string>& names) {
  // An index array is sorted instead of the parts, so that parts[i] and names[i] stay paired for
  // the messages. `covered` is the end of the chunks accounted for so far. For shares [0,4),
  // [4,8), [10,12) of 12 chunks it goes 0, 4, 8, then 10 > 8 throws a gap for chunks 8 to 9. For
  // [0,4) then [2,6), 2 < 4 throws an overlap for chunks 2 to 3.
  const uint64_t totalChunks = parts[0].state.totalChunks;
  std::vector<std::size_t> order(parts.size());
  for (std::size_t i = 0; i < order.size(); ++i)
    order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return parts[a].state.firstChunk < parts[b].state.firstChunk;
  });
  // `neighbour` is a part file beside the gap, whose split names the files that would fill it.
  const auto gap = [&](uint64_t first, uint64_t end, std::size_t neighbour) {
    std::string message = "gap: " + chunkText(first, end) + " of " + std::to_string(totalChunks) +
                          " are in none of the partial files";
    const std::string missing = missingPartNames(parts[neighbour].state, first, end);
    if (!missing.empty())
      message += " (missing: " + missing + ", beside " +
                 partText(names[neighbour], parts[neighbour].state) + ")";
    return std::runtime_error(message);
  };
  uint64_t covered = 0;
  std::size_t previous = order[0];
  for (const std::size_t i : order) {
    const companion::PartialState& s = parts[i].state;
    // The same file given twice sorts to adjacent places and shows up here as an overlap, worded
    // as a duplicate name.
    if (s.firstChunk < covered) {
      const std::string both = names[previous] == names[i]
                                   ? "'" + names[i] + "', which is given twice"
                                   : "both " + partText(names[previous], parts[previous].state) +
                                         " and " + partText(names[i], s);
      throw std::runtime_error(
          "overlap: " + chunkText(s.firstChunk, std::min(covered, s.endChunk)) + " are in " + both);
    }
    // A gap before this share is reported beside it; a gap at the end of the run is reported
    // beside the last share.
    if (s.firstChunk > covered)
      throw gap(covered, s.firstChunk, i);
    covered = s.endChunk;
    previous = i;
  }
  // Catches chunks missing after the last share, e.g. covered = 8 of 12 gives a gap for chunks 8
  // to 11.
  if (covered < totalChunks)
    throw gap(covered, totalChunks, previous);
}

// The run's description: the first share's, with the times spanning all shares, the processor
// time summed and the wall time of the longest share.
companion::CompanionData combinedDescription(const std::vector<companion::PartialData>& parts) {
  // Everything but the times comes from the first share, whose fingerprint checkSameRun has
  // matched with every other. cpuSeconds and wallSeconds start at 0 because the loop visits the
  // first share again. For example, shares with 40 and 55 processor seconds and 10 and 14 wall
  // seconds give 95 and 14.
  companion::CompanionData c = parts[0].companion;
  c.cpuSeconds = 0.0;
  c.wallSeconds = 0.0;
  for (const companion::PartialData& p : parts) {
    c.startTime = std::min(c.startTime, p.companion.startTime);
    c.endTime = std::max(c.endTime, p.companion.endTime);
    c.cpuSeconds += p.companion.cpuSeconds;
    c.wallSeconds = std::max(c.wallSeconds, p.companion.wallSeconds);
  }
  c.timesCombined = "merged from " + std::to_string(parts.size()) +
                    " partial files: start_time is the earliest start and end_time the latest "
                    "end of the parts (their span), cpu_seconds the sum of the parts' processor "
                    "times, wall_seconds the elapsed time of the slowest part";
  return c;
}

}  // namespace

MergeOutcome mergePartialFiles(const std::vector<std::string>& partials,
                               const std::optional<std::string>& resultName) {
  std::vector<companion::PartialData> parts;
  for (const std::string& name : partials)
    parts.push_back(companion::readPartialFile(name));
  // Both checks run before any sums are added or any file is written, so a mismatched or
  // incomplete set leaves no output.
  checkSameRun(parts, partials);
  checkEveryChunkOnce(parts, partials);
  const companion::PartialState& first = parts[0].state;

  // fromWords rebuilds a share's sums from its stored words and its simulated history count; a
  // false return means the stored words have the wrong size. addInto accumulates into the total.
  ExactSums total;
  for (const companion::PartialData& p : parts) {
    ExactSums share;
    if (!fromWords(p.state.exactWords, p.companion.historiesSimulated, share))
      throw std::runtime_error("a partial file holds sums of the wrong size");
    addInto(total, share);
  }
  // A last guard after the chunk check: the shares' histories must add up exactly to the run's
  // total.
  if (total.histories != first.totalHistories)
    throw std::runtime_error("the partial files hold " + std::to_string(total.histories) +
                             " histories instead of the run's " +
                             std::to_string(first.totalHistories));

  MergeOutcome outcome;
  outcome.partials = parts.size();
  // The default is the name the partial files record. The companion name follows whichever name is
  // used, and the folder is checked before anything is written.
  outcome.resultName = resultName.value_or(first.resultName);
  outcome.companionName = companionFileName(outcome.resultName);
  if (const auto problem = folderProblem(outcome.resultName))
    throw std::runtime_error("cannot create '" + outcome.resultName + "': " + *problem);

  companion::CompanionData c = combinedDescription(parts);
  // Fills the companion's statistics from the combined exact sums, using the field cells of the
  // recorded field size.
  describeStatistics(total, xray::FieldCellsFor(c.fieldSizeCm), c);

  // The companion holds the parameters as doubles; they are cast back to float, the type
  // RunParameters and the result file's fields use.
  RunParameters parameters;
  parameters.leadThickness = static_cast<float>(c.leadThicknessMm);
  parameters.phantomThickness = static_cast<float>(c.phantomThicknessCm);
  parameters.fieldSize = static_cast<float>(c.fieldSizeCm);
  parameters.ffd = static_cast<float>(c.ffdCm);
  parameters.histories = static_cast<float>(c.historiesRequested);
  // resultFileText reads header lines from index 1 on, so the partial file's nine header lines go
  // to indices 1 to 9 and index 0 stays empty.
  std::array<std::string, 10> header;
  for (int i = 0; i < 9; ++i)
    header[static_cast<std::size_t>(i + 1)] = first.resultHeader[static_cast<std::size_t>(i)];
  // The tallies hold every cell of the result file; they are built on the heap and filled from the
  // exact total.
  auto tallies = std::make_unique<Tallies>();
  talliesFromExact(total, *tallies);
  // The result file is written before the companion, so a failure writing the result leaves no
  // companion.
  writeResultFile(outcome.resultName, header, parameters, *tallies);
  companion::writeCompanionFile(outcome.companionName, c);
  return outcome;
}

}  // namespace phantomrun
