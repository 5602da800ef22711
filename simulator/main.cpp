// phantomrun: Monte Carlo simulation of an X-ray beam from a point focus through a water slab
// half covered by a lead sheet, scoring the energy at the film plane under the slab and the
// energy deposited in a thin central slice. All files by their plain names in the working
// directory.
//
// Without arguments it runs the console protocol: banner, Enter, the reference generator's
// run with one line per energy bin, the result file (and its companion file beside it), the
// closing lines, Enter. Options (phantomrun --help) make runs for studies: independent streams
// (--seed), threads, shares of a run for several processes, and `merge` of their partial files.
#include <sched.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "cli/command_line.h"
#include "cli/version.h"
#include "common/data_folder.h"
#include "companion_file.h"
#include "console.h"
#include "fixed_field.h"
#include "input_data.h"
#include "result_file.h"
#include "run_setup.h"
#include "run_statistics.h"
#include "study_run.h"
#include "transport.h"
#include "uniform_generator.h"

namespace {

using namespace phantomrun;

constexpr const char* Program = "phantomrun";
// Failures of the run itself (input, output); usage errors end with xray::cli's status 2.
constexpr int RunFailure = 1;

struct Options {
  std::optional<uint64_t> seed;
  std::optional<int32_t> threads;
  std::optional<std::string> part;  // "K/N"
  int32_t partK = 0, partN = 0;
  std::optional<std::string> histories;
  std::optional<std::string> result;
  bool noWait = false;
  bool merge = false;
  std::vector<std::string> partials;
};

void showLine(std::string_view text) {
  std::cout << text << '\n';
}

int fail(const std::string& message) {
  std::cout << std::flush;
  std::cerr << Program << ": " << message << std::endl;
  return RunFailure;
}

void warn(const std::string& message) {
  std::cerr << Program << ": warning: " << message << std::endl;
}

std::string secondsText(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f s", seconds);
  return text;
}

// The progress of a run on standard error: one line updated in place on a terminal, a plain
// line at every further tenth of the run otherwise (a log file stays short).
struct Progress {
  uint64_t total = 0;
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  bool terminal = isatty(STDERR_FILENO) != 0;
  int lastTenth = 0;
  bool shown = false;

  void show(uint64_t done) {
    if (total == 0)
      return;
    const double fraction = static_cast<double>(done) / static_cast<double>(total);
    const int tenth = static_cast<int>(fraction * 10);
    if (!terminal && tenth <= lastTenth)
      return;
    lastTenth = tenth;
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::string line = std::string(Program) + ": " +
                       std::to_string(static_cast<int>(fraction * 100)) + " % of " +
                       std::to_string(total) + " histories, " + secondsText(elapsed) + " elapsed";
    if (done > 0 && done < total)
      line += ", about " + secondsText(elapsed / fraction - elapsed) + " left";
    if (terminal)
      std::cerr << '\r' << line << "\x1b[K" << std::flush;
    else
      std::cerr << line << '\n' << std::flush;
    shown = true;
  }
  void finish() {
    if (terminal && shown)
      std::cerr << '\n' << std::flush;
  }
};

// The cores this process may run on (taskset, a batch system's CPU set), at least 1.
int32_t usableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0)
    return std::max(1, CPU_COUNT(&set));
  return std::max(1, static_cast<int32_t>(std::thread::hardware_concurrency()));
}

// ---- command line ----

std::optional<int> parseOptions(int argc, char** argv, Options& o) {
  auto app = xray::cli::makeApp(
      Program,
      "Monte Carlo simulation of a photon beam through a water phantom half covered by lead.\n"
      "Without options: the console run on the files of the working directory (B_FLUEN.dat,\n"
      "Water.mix, Water.xfs, PbMus.dat, Phantom.dat), with Enter prompts.");
  app->add_option("--seed", o.seed,
                  "Independent streams (Philox4x32-10) keyed by this seed instead of the "
                  "reference generator");
  app->add_option("--threads", o.threads,
                  "Threads of a seeded run (default: every core the process may use)");
  app->add_option("--part", o.part,
                  "Run only share K of N of a seeded run's chunks and write NAME.partK-N.h5");
  app->add_option("--histories", o.histories,
                  "Number of histories (instead of Phantom.dat line 5)");
  app->add_option("--result", o.result,
                  "Result file name (instead of Phantom.dat line 6; not cut to 30 characters)");
  app->add_flag("--no-wait", o.noWait,
                "No Enter prompts; progress on standard error and a closing line");
  CLI::App* merge = app->add_subcommand(
      "merge", "Combine the partial files of a split seeded run into its result and companion");
  merge->add_option("partials", o.partials, "The partial files NAME.partK-N.h5")->required();
  merge->add_option("--result", o.result, "Result file name (default: NAME of the partial files)");
  if (const auto status = xray::cli::parse(*app, argc, argv, std::cout, std::cerr))
    return status;
  o.merge = merge->parsed();
  const auto usage = [](const std::string& message) {
    return xray::cli::usageError(Program, message, std::cerr);
  };
  if (o.merge) {
    if (o.seed || o.threads || o.part || o.histories || o.noWait)
      return usage("merge takes only partial files and --result");
    return std::nullopt;
  }
  if (o.threads && !o.seed)
    return usage("--threads needs --seed: the reference generator's run is one sequence");
  if (o.part && !o.seed)
    return usage("--part needs --seed: only a seeded run can be split");
  if (o.threads && *o.threads < 1)
    return usage("--threads: at least 1 thread");
  if (o.part) {
    int consumed = 0;
    if (std::sscanf(o.part->c_str(), "%d/%d%n", &o.partK, &o.partN, &consumed) != 2 ||
        consumed != static_cast<int>(o.part->size()) || o.partN < 1 || o.partK < 1 ||
        o.partK > o.partN) {
      return usage("--part: '" + *o.part + "' is not K/N with 1 <= K <= N");
    }
  }
  if (o.histories) {
    const std::optional<float> n = readFreeReal(*o.histories);
    if (!n || !(*n >= 1.0f) || !std::isfinite(*n) ||
        o.histories->find_first_of(" ,\t") != std::string::npos)
      return usage("--histories: '" + *o.histories + "' is not a number of histories (1 or more)");
  }
  if (o.result && o.result->find_first_not_of(" \t") == std::string::npos)
    return usage("--result: the name is blank");
  return std::nullopt;
}

// ---- input ----

struct LoadedInput {
  InputData data;
  std::vector<std::array<std::string, 2>> files;  // name and bytes, for the fingerprint
  std::array<std::string, 9> fullHeader;
};

// The five files in their fixed order, with the histories of --histories applied before the
// check that every bin's count fits.
LoadedInput loadInput(const Options& o) {
  LoadedInput in;
  InputData& d = in.data;
  d.material = loadMaterialTable("Water.mix");
  d.scatter = loadScatterTable("Water.xfs");
  d.lead = loadLeadTable("PbMus.dat");
  d.spectrum = loadSpectrumTable("B_FLUEN.dat");
  d.parameters = loadRunParameters("Phantom.dat");
  checkMaterialCoversSpectrum(d.material, d.spectrum, "Water.mix");
  if (o.histories)
    d.parameters.histories = *readFreeReal(*o.histories);
  checkHistories(d.spectrum, d.parameters, "Phantom.dat");
  for (const char* name : {"Water.mix", "Water.xfs", "PbMus.dat", "B_FLUEN.dat", "Phantom.dat"})
    in.files.push_back({name, readInputFile(name)});
  in.fullHeader = fullHeaderLines(in.files[3][1]);
  return in;
}

companion::CompanionData describeRun(const LoadedInput& in, const Options& o) {
  companion::CompanionData c;
  c.programVersion = xray::ProjectVersion;
  c.seeded = o.seed.has_value();
  c.seed = o.seed.value_or(0);
  c.generator = c.seeded ? companion::GeneratorPhilox : companion::GeneratorReference;
  c.spectrumHeader = in.fullHeader;
  const RunParameters& p = in.data.parameters;
  c.leadThicknessMm = p.leadThickness;
  c.phantomThicknessCm = p.phantomThickness;
  c.fieldSizeCm = p.fieldSize;
  c.ffdCm = p.ffd;
  c.historiesRequested = p.histories;
  return c;
}

struct Clocks {
  std::chrono::steady_clock::time_point wall = std::chrono::steady_clock::now();
  std::clock_t cpu = std::clock();
  void stamp(companion::CompanionData& c) const {
    c.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
    c.cpuSeconds = static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC;
  }
};

// ---- merge ----

std::string chunkText(uint64_t first, uint64_t end) {
  return end - first == 1 ? "chunk " + std::to_string(first)
                          : "chunks " + std::to_string(first) + " to " + std::to_string(end - 1);
}

int runMerge(const Options& o) {
  std::vector<companion::PartialData> parts;
  for (const std::string& name : o.partials) {
    try {
      parts.push_back(companion::readPartialFile(name));
    } catch (const std::runtime_error& e) {
      return fail(e.what());
    }
  }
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
    return fail("mismatched inputs: '" + o.partials[0] + "' and '" + o.partials[i] +
                "' come from different runs (they differ in " + what + ")");
  }
  // Every chunk exactly once: sorted by their first chunk, each share starts where the
  // previous one ended.
  std::vector<std::size_t> order(parts.size());
  for (std::size_t i = 0; i < order.size(); ++i)
    order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return parts[a].state.firstChunk < parts[b].state.firstChunk;
  });
  uint64_t covered = 0;
  std::size_t previous = order[0];
  for (const std::size_t i : order) {
    const companion::PartialState& s = parts[i].state;
    if (s.firstChunk < covered) {
      return fail("overlap: " + chunkText(s.firstChunk, std::min(covered, s.endChunk)) +
                  " are in both '" + o.partials[previous] + "' and '" + o.partials[i] + "'");
    }
    if (s.firstChunk > covered) {
      return fail("gap: " + chunkText(covered, s.firstChunk) + " of " +
                  std::to_string(first.totalChunks) + " are in none of the partial files");
    }
    covered = s.endChunk;
    previous = i;
  }
  if (covered < first.totalChunks) {
    return fail("gap: " + chunkText(covered, first.totalChunks) + " of " +
                std::to_string(first.totalChunks) + " are in none of the partial files");
  }

  ExactSums total;
  for (const companion::PartialData& p : parts) {
    ExactSums share;
    if (!fromWords(p.state.exactWords, p.companion.historiesSimulated, share))
      return fail("a partial file holds sums of the wrong size");
    addInto(total, share);
  }
  if (total.histories != first.totalHistories)
    return fail("the partial files hold " + std::to_string(total.histories) +
                " histories instead of the run's " + std::to_string(first.totalHistories));

  const std::string resultName = o.result.value_or(first.resultName);
  const std::string companionName = companionFileName(resultName);
  if (const auto problem = folderProblem(resultName))
    return fail("cannot create '" + resultName + "': " + *problem);

  companion::CompanionData c = parts[0].companion;
  c.startTime = parts[0].companion.startTime;
  c.endTime = parts[0].companion.endTime;
  c.cpuSeconds = 0.0;
  c.wallSeconds = 0.0;
  for (const companion::PartialData& p : parts) {
    c.startTime = std::min(c.startTime, p.companion.startTime);
    c.endTime = std::max(c.endTime, p.companion.endTime);
    c.cpuSeconds += p.companion.cpuSeconds;
    c.wallSeconds = std::max(c.wallSeconds, p.companion.wallSeconds);
  }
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
  try {
    writeResultFile(resultName, header, parameters, *tallies);
    companion::writeCompanionFile(companionName, c);
  } catch (const std::runtime_error& e) {
    return fail(e.what());
  }
  std::cout << Program << ": merged " << parts.size() << " partial files into " << resultName
            << " and " << companionName << '\n';
  return 0;
}

// ---- run ----

int runSimulation(const Options& o) {
  const ConsoleEncoding encoding = consoleEncoding();
  const bool console = !o.noWait;  // the described console protocol with its Enter prompts

  // The reference generator is set up first, as the described run does.
  UniformGenerator generator;
  initialise(generator);
  UniformStream uniforms = streamFrom(generator);

  LoadedInput in;
  try {
    in = loadInput(o);
  } catch (const InputError& error) {
    // Too many histories for a bin's 32-bit count, when they came from the command line.
    if (o.histories &&
        std::string(error.what()).find("histories is too large") != std::string::npos) {
      return xray::cli::usageError(Program, std::string("--histories: ") + error.what(), std::cerr);
    }
    const int status = fail(std::string("cannot use input file ") + error.what());
    // A file not found: say where it was looked for and where the shipped copies are.
    std::error_code missing;
    if (!std::filesystem::exists(error.file, missing)) {
      const common::WhereToLook where = common::WhereToLookFor(error.file);
      std::cerr << Program << ": looked for " << error.file << " in " << where.LookedIn;
      if (!where.ShippedCopyIn.empty())
        std::cerr << "; the shipped copy is in " << where.ShippedCopyIn;
      std::cerr << std::endl;
    }
    return status;
  }
  const InputData& input = in.data;
  std::string resultName = o.result.value_or(input.parameters.resultFileName);
  if (o.part && resultName.empty()) {
    return xray::cli::usageError(
        Program, "--part: Phantom.dat line 6 is blank; name the result with --result", std::cerr);
  }
  const std::string partialName =
      o.part ? partialFileName(resultName, o.partK, o.partN) : std::string();
  // A result that cannot be written is reported now, not after the simulation.
  if (!resultName.empty()) {
    const std::string& target = o.part ? partialName : resultName;
    if (const auto problem = folderProblem(target)) {
      return fail("cannot create '" + target + "': " + *problem);
    }
  }
  for (const std::string& warning : tallyLimitWarnings(input.parameters))
    warn(warning);

  const auto tables = makeTransportTables(input);
  const xray::FieldCells field = xray::FieldCellsFor(input.parameters.fieldSize);
  const RegionMap regions = makeRegionMap(field);
  const HistoryPlan plan = planHistories(input.spectrum, input.parameters.histories);
  companion::CompanionData description = describeRun(in, o);

  if (console) {
    for (const std::string& line : bannerLines(encoding))
      showLine(line);
    std::cout << std::flush;
    waitForEnter(std::cin);
    showLine(SimulationTitle);
    showLine(BlankLine);
  }
  const ClockTime start = readClock();
  if (console) {
    showLine(timeLine(StartTimeLabel, start));
    showLine(BlankLine);
  }
  description.startTime = localTimeText();
  const Clocks clocks;

  ExactSums sums;
  auto state = std::make_unique<TransportState>();
  Progress progress;
  ChunkRange chunks{0, plan.chunks()};
  if (o.part)
    chunks = partOfChunks(plan.chunks(), o.partK, o.partN);
  if (o.seed) {
    const int32_t threads = o.threads.value_or(usableCores());
    progress.total = std::min(chunks.end * ChunkHistories, plan.total()) -
                     std::min(chunks.first * ChunkHistories, plan.total());
    sums = runSeeded(*tables, plan, regions, *o.seed, threads, chunks,
                     [&](uint64_t done) { progress.show(done); });
    progress.show(progress.total);
    progress.finish();
    talliesFromExact(sums, state->tallies);
  } else {
    // The reference run: the tallies of the result file exactly as described, and the
    // per-history bookkeeping beside them.
    auto history = std::make_unique<HistoryTallies>(regions);
    state->tallies.history = history.get();
    progress.total = plan.total();
    int64_t next = 0;
    const int32_t binLimit = input.spectrum.binLimit;
    // Bin 1 (0.5 keV) is never simulated; bin NB has weight 0 by its definition.
    for (int32_t ib = 2; ib <= binLimit; ++ib) {
      const int32_t count = binPhotonCount(input.spectrum, input.parameters.histories, ib);
      if (count < 1)
        continue;
      if (console) {
        showLine(progressLine(ib, binLimit));
        std::cout << std::flush;
      } else {
        progress.show(static_cast<uint64_t>(next));
      }
      runRecordedBin(*tables, *state, uniforms, ib, count, next);
    }
    history->endChunk();
    if (!console) {
      progress.show(progress.total);
      progress.finish();
    }
    sums = std::move(history->exact);
    state->tallies.history = nullptr;
  }
  clocks.stamp(description);
  description.endTime = localTimeText();
  describeStatistics(sums, field, description);

  if (console) {
    showLine(BlankLine);
    showLine(timeLine(StartTimeLabel, start));
    showLine(BlankLine);
    const ClockTime finish = readClock();
    showLine(timeLine(FinishTimeLabel, finish));
  }

  bool companionFailed = false;
  std::string written;
  if (o.part) {
    companion::PartialData partial{description, {}};
    companion::PartialState& s = partial.state;
    const Fingerprint f = fingerprintOf(in.files, input.parameters, *o.seed, xray::ProjectVersion);
    s.fingerprint = f.combined;
    s.inputHashes = f.files;
    s.resultName = resultName;
    for (int i = 0; i < 9; ++i)
      s.resultHeader[static_cast<std::size_t>(i)] =
          input.spectrum.header[static_cast<std::size_t>(i + 1)];
    s.part = o.partK;
    s.parts = o.partN;
    s.chunkSize = ChunkHistories;
    s.totalChunks = plan.chunks();
    s.firstChunk = chunks.first;
    s.endChunk = chunks.end;
    s.totalHistories = plan.total();
    s.exactWords = toWords(sums);
    try {
      companion::writePartialFile(partialName, partial);
    } catch (const std::runtime_error& e) {
      return fail(e.what());
    }
    written = partialName;
  } else {
    if (resultName.empty()) {
      const auto typed = askResultFileName(std::cin, std::cout);
      if (!typed) {
        return fail(
            "no result file name: Phantom.dat line 6 is blank and the input ended "
            "before a name was typed");
      }
      resultName = *typed;
    }
    try {
      writeResultFile(resultName, input.spectrum.header, input.parameters, state->tallies);
    } catch (const std::runtime_error& error) {
      return fail(error.what());
    }
    // The companion file adds to the result; a failure to write it is reported and leaves the
    // result file as it is.
    const std::string companionName = companionFileName(resultName);
    try {
      companion::writeCompanionFile(companionName, description);
      written = resultName + " and " + companionName;
    } catch (const std::runtime_error& e) {
      std::cerr << Program << ": " << e.what() << std::endl;
      companionFailed = true;
      written = resultName;
    }
  }

  if (console) {
    for (const std::string& line : closingLines(encoding))
      showLine(line);
    std::cout << std::flush;
    waitForEnter(std::cin);
    showLine(StopLine);
  } else {
    std::cout << Program << ": wrote " << written << " (" << description.historiesSimulated
              << " histories in " << secondsText(description.wallSeconds) << ")" << std::endl;
  }
  // The console run keeps its described end; a script learns of the missing companion file.
  return companionFailed && !console ? RunFailure : 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Only the character type category: numbers are read and written with "." whatever the locale.
  std::setlocale(LC_CTYPE, "");
  Options options;
  if (const auto status = parseOptions(argc, argv, options))
    return *status;
  return options.merge ? runMerge(options) : runSimulation(options);
}
