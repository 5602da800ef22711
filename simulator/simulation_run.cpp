#include "simulation_run.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "cli/command_line.h"
#include "cli/version.h"
#include "common/companion/companion_file.h"
#include "common/data_folder.h"
#include "console.h"
#include "fixed_field.h"
#include "input_data.h"
#include "result_file.h"
#include "run_control.h"
#include "run_setup.h"
#include "run_statistics.h"
#include "study_run.h"
#include "transport.h"
#include "uniform_generator.h"

namespace phantomrun {

// The cores this process may run on (taskset, a batch system's CPU set), at least 1.
int32_t usableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0)
    return std::max(1, CPU_COUNT(&set));
  return std::max(1, static_cast<int32_t>(std::thread::hardware_concurrency()));
}

int reportFailure(const std::string& message) {
  std::cout << std::flush;
  std::cerr << Program << ": " << message << std::endl;
  return RunFailure;
}

namespace {

int fail(const std::string& message) {
  return reportFailure(message);
}

void showLine(std::string_view text) {
  std::cout << text << '\n';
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

struct LoadedInput {
  InputData data;
  std::vector<std::array<std::string, 2>> files;  // name and bytes, for the fingerprint
  std::array<std::string, 9> fullHeader;
};

// The five files in their fixed order, with the histories of --histories applied before the
// check that every bin's count fits, and their bytes for the fingerprint.
LoadedInput loadInput(const RunOptions& o) {
  LoadedInput in;
  const InputFileNames files = o.study ? o.study->files : inputFilesIn(o.dataFolder);
  in.data = loadInputData(o.histories, files, o.study ? &o.study->parameters : nullptr);
  for (const std::string& name : {files.material, files.scatter, files.lead, files.spectrum})
    in.files.push_back({name, readInputFile(name)});
  if (o.study)
    in.files.push_back({o.study->file, o.study->record.text});
  else
    in.files.push_back({files.parameters, readInputFile(files.parameters)});
  in.fullHeader = fullHeaderLines(in.files[3][1]);
  return in;
}

companion::CompanionData describeRun(const LoadedInput& in, const RunOptions& o) {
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
  if (o.study)
    c.study = o.study->record;
  return c;
}

// Reports an input file the run cannot use and returns the exit status.
int reportInputError(const InputError& error, const RunOptions& o) {
  // Histories too many for a bin's 32-bit count, or too few for any photon, when they came from
  // the command line: the option is at fault, not Phantom.dat.
  if (o.histories && error.problem.starts_with("the number of histories"))
    return xray::cli::usageError(Program, "--histories: " + error.problem, std::cerr);
  const int status = fail(std::string("cannot use input file ") + error.what());
  // A file not found: say where it was looked for, every other input file missing too and
  // where the shipped copies are.
  std::error_code missing;
  if (!std::filesystem::exists(error.file, missing)) {
    for (const std::string& line : missingInputLines())
      std::cerr << Program << ": " << line << '\n';
    std::cerr << std::flush;
  }
  return status;
}

struct Clocks {
  std::chrono::steady_clock::time_point wall = std::chrono::steady_clock::now();
  std::clock_t cpu = std::clock();
  void stamp(companion::CompanionData& c) const {
    c.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
    c.cpuSeconds = static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC;
  }
};

// The reference run: the tallies of the result file exactly as described in `state`, and the
// per-history bookkeeping beside them, whose exact sums it returns.
ExactSums runReference(const TransportTables& tables, const InputData& input,
                       const RegionMap& regions, UniformStream& uniforms, TransportState& state,
                       bool console, Progress& progress) {
  auto history = std::make_unique<HistoryTallies>(regions);
  state.tallies.history = history.get();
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
    runRecordedBin(tables, state, uniforms, ib, count, next);
  }
  history->endChunk();
  if (!console) {
    progress.show(progress.total);
    progress.finish();
  }
  state.tallies.history = nullptr;
  return std::move(history->exact);
}

// The partial file of share K of N: the run's description, its place among the chunks and the
// exact sums of its share.
companion::PartialData partialData(const companion::CompanionData& description,
                                   const LoadedInput& in, const RunOptions& o,
                                   const std::string& resultName, const HistoryPlan& plan,
                                   ChunkRange chunks, const ExactSums& sums) {
  companion::PartialData partial{description, {}};
  companion::PartialState& s = partial.state;
  const Fingerprint f = fingerprintOf(in.files, in.data.parameters, *o.seed, xray::ProjectVersion);
  s.fingerprint = f.combined;
  s.inputHashes = f.files;
  s.resultName = resultName;
  for (int i = 0; i < 9; ++i)
    s.resultHeader[static_cast<std::size_t>(i)] =
        in.data.spectrum.header[static_cast<std::size_t>(i + 1)];
  s.part = o.partK;
  s.parts = o.partN;
  s.chunkSize = ChunkHistories;
  s.totalChunks = plan.chunks();
  s.firstChunk = chunks.first;
  s.endChunk = chunks.end;
  s.totalHistories = plan.total();
  s.exactWords = toWords(sums);
  return partial;
}

// The seeded run: the chunks into `sums`, with the progress line, the target, the checkpoints
// and the stop on an interrupt (run_control.h).
SeededResult runSeededPart(const TransportTables& tables, const HistoryPlan& plan,
                           const RegionMap& regions, const LoadedInput& in, const RunOptions& o,
                           ChunkRange chunks, const NamedFigure* followed,
                           const std::string& checkpointPath, const Checkpoint* resumed,
                           const std::string& startTime, ExactSums& sums) {
  SeededRequest request;
  request.seed = *o.seed;
  request.threads = o.threads.value_or(usableCores());
  request.chunks = chunks;
  request.figure = followed;
  request.target = o.target;
  request.checkpointSeconds = o.checkpointSeconds.value_or(-1.0);
  request.checkpointPath = checkpointPath;
  request.resumed = resumed;
  Checkpoint& base = request.base;
  std::error_code ignored;
  base.folder = std::filesystem::current_path(ignored).string();
  base.seed = *o.seed;
  if (o.histories) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(*o.histories));
    base.histories = text;
  }
  base.result = o.result.value_or("");
  base.partK = o.partK;
  base.partN = o.partN;
  base.target = o.target ? o.target->text : "";
  const Fingerprint f = fingerprintOf(in.files, in.data.parameters, *o.seed, xray::ProjectVersion);
  base.fingerprint = f.combined;
  base.inputHashes = f.files;
  base.startTime = startTime;
  return runSeededRequest(tables, plan, regions, request, sums);
}

}  // namespace

int runSimulation(const RunOptions& o, const Checkpoint* resumed,
                  const std::string& checkpointFile) {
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
    return reportInputError(error, o);
  }
  const InputData& input = in.data;
  for (const std::string& warning : input.parameters.warnings)
    warn(warning);
  // The console run without options reads the name as described; runs with options take the
  // whole line.
  const bool described = console && !o.seed;
  std::string cutWarning;
  std::string resultName =
      o.result.value_or(resultNameOf(input.parameters, !described, cutWarning));
  if (!o.result && !cutWarning.empty())
    warn(cutWarning);
  if (o.split() && resultName.empty()) {
    return xray::cli::usageError(
        Program, "--part: Phantom.dat line 6 is blank; name the result with --result", std::cerr);
  }
  // Without the console nobody could answer the prompt for a name.
  if (!console && resultName.empty()) {
    return xray::cli::usageError(Program,
                                 "--no-wait: Phantom.dat line 6 (the result file name) is blank; "
                                 "name the result with --result",
                                 std::cerr);
  }
  const std::string partialName =
      o.split() ? partialFileName(resultName, o.partK, o.partN) : std::string();
  // A result that cannot be written is reported now, not after the simulation.
  if (!resultName.empty()) {
    const std::string& target = o.split() ? partialName : resultName;
    if (const auto problem = folderProblem(target)) {
      return fail("cannot create '" + target + "': " + *problem);
    }
    const std::string companion = o.split() ? partialName : companionFileName(resultName);
    if (const auto foreign = companion::foreignFileAt(companion)) {
      warn("'" + companion + "': " + *foreign + "; it will be kept and no companion file written");
    }
  }
  for (const std::string& warning : tallyLimitWarnings(input.parameters))
    warn(warning);
  // The figures a run can follow: the summary figures of its field.
  const xray::FieldCells field = xray::FieldCellsFor(input.parameters.fieldSize);
  const std::vector<NamedFigure> figures = summaryFigures(field);
  const NamedFigure* followed = findFigure(figures, o.target ? o.target->figure : MainFigure);
  if (o.target && !followed) {
    std::string names;
    for (const NamedFigure& f : figures)
      names += " " + f.name;
    return xray::cli::usageError(
        Program, "--target: no figure '" + o.target->figure + "'; the figures are" + names,
        std::cerr);
  }
  // A seeded run's checkpoint: the one it continues, or NAME.checkpoint, which must not be a
  // file of the user's.
  std::string checkpointPath = checkpointFile;
  if (o.seed && !resumed) {
    checkpointPath = checkpointFileName(
        o.split() ? partialName : (resultName.empty() ? std::string(Program) : resultName));
    if (const auto problem = checkpointPathProblem(checkpointPath))
      return fail("cannot write the checkpoint: " + *problem);
  }

  const auto tables = makeTransportTables(input);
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
  description.startTime = resumed ? resumed->startTime : localTimeText();
  const Clocks clocks;

  ExactSums sums;
  auto state = std::make_unique<TransportState>();
  Progress progress;
  ChunkRange chunks{0, plan.chunks()};
  if (o.split())
    chunks = partOfChunks(plan.chunks(), o.partK, o.partN);
  ControlOutcome outcome;
  if (o.seed) {
    const SeededResult run = runSeededPart(*tables, plan, regions, in, o, chunks, followed,
                                           checkpointPath, resumed, description.startTime, sums);
    if (run.status != 0)
      return run.status;
    outcome = run.outcome;
    talliesFromExact(sums, state->tallies);
  } else {
    progress.total = plan.total();
    sums = runReference(*tables, input, regions, uniforms, *state, console, progress);
  }
  clocks.stamp(description);
  if (o.seed) {  // every start of the run
    description.cpuSeconds = outcome.cpuSeconds;
    description.wallSeconds = outcome.wallSeconds;
  }
  description.endTime = localTimeText();
  describeStatistics(sums, field, description);
  // A run stopped at its target reports the histories it ran, by which its sums are divided.
  RunParameters reported = input.parameters;
  if (outcome.targetReached)
    reported.histories = static_cast<float>(sums.histories);

  if (console) {
    showLine(BlankLine);
    showLine(timeLine(StartTimeLabel, start));
    showLine(BlankLine);
    const ClockTime finish = readClock();
    showLine(timeLine(FinishTimeLabel, finish));
  }

  bool companionFailed = false;
  std::string written;
  if (o.split()) {
    try {
      companion::writePartialFile(partialName,
                                  partialData(description, in, o, resultName, plan, chunks, sums));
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
      writeResultFile(resultName, input.spectrum.header, reported, state->tallies);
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

  // The followed figure with its error, and whether the target was met.
  std::string figureLine;
  if (o.seed && followed) {
    figureLine = followed->name + " " + figureText(followed->evaluate(sums));
    if (o.target) {
      figureLine += ", target " + o.target->text.substr(o.target->figure.size() + 1) +
                    (outcome.targetReached ? " reached after " : " not reached within ") +
                    std::to_string(sums.histories) + " histories";
    }
    // The run is complete: its checkpoint has nothing left to continue.
    std::error_code ignored;
    if (!checkpointPathProblem(checkpointPath) &&
        std::filesystem::is_regular_file(checkpointPath, ignored))
      std::filesystem::remove(checkpointPath, ignored);
  }
  if (console) {
    if (!figureLine.empty())
      showLine(std::string(Program) + ": " + figureLine);
    for (const std::string& line : closingLines(encoding))
      showLine(line);
    std::cout << std::flush;
    waitForEnter(std::cin);
    showLine(StopLine);
  } else {
    std::cout << Program << ": wrote " << written << " (" << description.historiesSimulated
              << " histories in " << secondsText(description.wallSeconds) << ")"
              << (figureLine.empty() ? "" : "; " + figureLine) << std::endl;
  }
  // The console run keeps its described end; a script learns of the missing companion file.
  return companionFailed && !console ? RunFailure : 0;
}

int resumeSimulation(const std::string& checkpointFile, std::optional<int32_t> threads,
                     std::optional<double> checkpointSeconds) {
  std::error_code error;
  const std::string path = std::filesystem::absolute(checkpointFile, error).string();
  Checkpoint c;
  try {
    c = readCheckpoint(path);
  } catch (const std::runtime_error& e) {
    return fail(std::string("cannot resume: ") + e.what());
  }
  std::filesystem::current_path(c.folder, error);
  if (error) {
    return fail("cannot resume '" + path + "': cannot enter the run's folder '" + c.folder +
                "': " + error.message());
  }
  RunOptions r;
  r.seed = c.seed;
  r.threads = threads;
  r.noWait = true;
  r.partK = c.partK;
  r.partN = c.partN;
  if (!c.histories.empty())
    r.histories = readFreeReal(c.histories);
  if (!c.result.empty())
    r.result = c.result;
  if (!c.target.empty()) {
    r.target = parseTarget(c.target).target;
    if (!r.target)
      return fail("cannot resume '" + path + "': its target '" + c.target + "' is not valid");
  }
  r.checkpointSeconds = checkpointSeconds;
  if (!checkpointSeconds && c.checkpointSeconds >= 0)
    r.checkpointSeconds = c.checkpointSeconds;
  std::cerr << Program << ": resuming in " << c.folder << " at " << c.sums.histories << " histories"
            << std::endl;
  return runSimulation(r, &c, path);
}

}  // namespace phantomrun
