#include "python/study.h"

#include <sched.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <thread>

#include "cli/version.h"
#include "common/companion/companion_file.h"
#include "common/film_region.h"
#include "history_tallies.h"
#include "input_data.h"
#include "result_file.h"
#include "run_setup.h"
#include "run_statistics.h"
#include "study_run.h"
#include "transport.h"

namespace xray_python {

namespace fs = std::filesystem;
using namespace phantomrun;

namespace {

// Chunks per thread handed to the simulator at a time. Between two such batches the run can
// stop; within one, the threads share the chunks as in one phantomrun run. The sums are exact
// integers, so adding the batches gives the sums of the whole run to the last bit. 32 chunks a
// thread (half a second to a second) keep the threads' wait for the batch's last chunk near 1 %.
constexpr uint64_t kBatchChunksPerThread = 32;

// How often the caller hears of the progress, seconds.
constexpr double kProgressSeconds = 0.5;

std::string Shortest(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

}  // namespace

int32_t UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0)
    return std::max(1, CPU_COUNT(&set));
  return std::max(1, static_cast<int32_t>(std::thread::hardware_concurrency()));
}

RunFiles FilesOfFolder(const std::string& folder) {
  RunFiles files;
  for (std::size_t i = 0; i < kRunFileNames.size(); ++i) {
    const std::string path = (fs::path(folder) / kRunFileNames[i]).string();
    files[i] = {path, readInputFile(path)};
  }
  return files;
}

std::string RunParametersText(double leadMm, double phantomCm, double fieldCm, double ffdCm,
                              double histories) {
  // One value a line, then the result file's name, which a run of the module does not take
  // from here (blank).
  return Shortest(leadMm) + "\r\n" + Shortest(phantomCm) + "\r\n" + Shortest(fieldCm) + "\r\n" +
         Shortest(ffdCm) + "\r\n" + Shortest(histories) + "\r\n\r\n";
}

std::optional<RunOutcome> RunSeeded(const RunRequest& request, const RunProgress& progress) {
  const RunFiles& f = request.Inputs;
  InputData d;
  d.material = parseMaterialTable(f[0][0], f[0][1]);
  d.scatter = parseScatterTable(f[1][0], f[1][1]);
  d.lead = parseLeadTable(f[2][0], f[2][1]);
  d.spectrum = parseSpectrumTable(f[3][0], f[3][1]);
  d.parameters = parseRunParameters(f[4][0], f[4][1]);
  checkMaterialCoversSpectrum(d.material, d.spectrum, f[0][0]);
  if (request.Histories)
    d.parameters.histories = *request.Histories;
  checkHistories(d.spectrum, d.parameters, f[4][0]);
  if (!request.ResultFile.empty()) {
    if (const std::optional<std::string> problem = folderProblem(request.ResultFile))
      throw std::runtime_error("cannot create '" + request.ResultFile + "': " + *problem);
  }

  RunOutcome outcome;
  outcome.Warnings = tallyLimitWarnings(d.parameters);
  companion::CompanionData& c = outcome.Companion;
  c.programVersion = xray::ProjectVersion;
  c.seeded = true;
  c.seed = request.Seed;
  c.generator = companion::GeneratorPhilox;
  c.spectrumHeader = fullHeaderLines(f[3][1]);
  c.leadThicknessMm = d.parameters.leadThickness;
  c.phantomThicknessCm = d.parameters.phantomThickness;
  c.fieldSizeCm = d.parameters.fieldSize;
  c.ffdCm = d.parameters.ffd;
  c.historiesRequested = d.parameters.histories;

  const auto tables = makeTransportTables(d);
  const xray::FieldCells field = xray::FieldCellsFor(d.parameters.fieldSize);
  const RegionMap regions = makeRegionMap(field);
  const HistoryPlan plan = planHistories(d.spectrum, d.parameters.histories);
  // No more threads than chunks: a thread without a chunk would only hold its working set.
  const int32_t threads = static_cast<int32_t>(std::min<uint64_t>(
      request.Threads > 0 ? request.Threads : UsableCores(), std::max<uint64_t>(plan.chunks(), 1)));

  c.startTime = localTimeText();
  const auto wall = std::chrono::steady_clock::now();
  const std::clock_t cpu = std::clock();
  ExactSums sums;
  bool stopped = false;
  const uint64_t batch = kBatchChunksPerThread * static_cast<uint64_t>(threads);
  for (uint64_t first = 0; first < plan.chunks() && !stopped; first += batch) {
    const ChunkRange chunks{first, std::min(first + batch, plan.chunks())};
    const uint64_t before = sums.histories;
    addInto(sums, runSeeded(
                      *tables, plan, regions, request.Seed, threads, chunks,
                      [&](uint64_t done) {
                        if (!stopped && progress && !progress(before + done, plan.total()))
                          stopped = true;
                      },
                      kProgressSeconds));
    if (!stopped && progress && !progress(sums.histories, plan.total()))
      stopped = true;
  }
  if (stopped)
    return std::nullopt;
  c.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
  c.cpuSeconds = static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC;
  c.endTime = localTimeText();
  describeStatistics(sums, field, c);

  if (!request.ResultFile.empty()) {
    auto tallies = std::make_unique<Tallies>();
    talliesFromExact(sums, *tallies);
    writeResultFile(request.ResultFile, d.spectrum.header, d.parameters, *tallies);
    const std::string companionName = companionFileName(request.ResultFile);
    companion::writeCompanionFile(companionName, c);
    outcome.Written = request.ResultFile + " and " + companionName;
  }
  return outcome;
}

}  // namespace xray_python
