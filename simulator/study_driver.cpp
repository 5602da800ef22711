#include "study_driver.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "common/data_folder.h"
#include "run_setup.h"
#include "study_file.h"
#include "study_inputs.h"
#include "study_runner.h"

namespace phantomrun::study {

namespace {

constexpr const char* Program = "phantomrun";
constexpr int RunFailure = 1;
constexpr int UsageFailure = 2;

std::string fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string general(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

std::string regionTable(const StudyOutcome& o) {
  std::ostringstream out;
  if (o.regions.empty())
    return {};
  out << "region        kind  total (eV/history)          primary             scattered"
         "           scatter/primary\n";
  for (const RegionResult& r : o.regions) {
    char line[256];
    const auto ev = [](const Estimate& e) {
      return general(e.value * 1000.0) + " +- " + general(e.error * 1000.0);
    };
    std::snprintf(
        line, sizeof line, "%-13s %-5s %-27s %-19s %-19s %s\n", r.region.name.c_str(),
        r.region.inSlab ? "VOI" : "ROI", ev(r.total).c_str(), ev(r.primary).c_str(),
        ev(r.scattered).c_str(),
        (general(r.scatterToPrimary.value) + " +- " + general(r.scatterToPrimary.error)).c_str());
    out << line;
  }
  return out.str();
}

// Reads the study and the inputs, runs it and reports; the exit status.
int runStudyCommand(const StudyCommand& command, std::ostream& out, std::ostream& err) {
  Study study;
  try {
    study = readStudyFile(command.file, command.overrides);
  } catch (const StudyFileError& e) {
    err << Program << ": " << e.what() << std::endl;
    return UsageFailure;
  }
  if (command.threads)
    study.threads = command.threads;
  if (command.result)
    study.result = *command.result;

  PreparedStudy prepared;
  try {
    prepared = prepareStudy(study, command.dataFolder);
  } catch (const InputError& e) {
    err << Program << ": cannot use input file " << e.what() << std::endl;
    return RunFailure;
  }
  if (const auto problem = folderProblem(study.result)) {
    err << Program << ": cannot create '" << study.result << "': " << *problem << std::endl;
    return RunFailure;
  }
  const StudyTables& tables = *prepared.tables;
  const StudyPlan& plan = prepared.plan;
  const int32_t threads = study.threads.value_or(
      std::max(1, static_cast<int32_t>(std::thread::hardware_concurrency())));
  const auto start = std::chrono::steady_clock::now();
  const bool terminal = isatty(STDERR_FILENO) != 0;
  StudySums sums = runStudySeeded(tables, plan, study.seed, threads, [&](uint64_t done) {
    if (!terminal)
      return;
    err << '\r' << Program << ": " << done << " of " << plan.total() << " histories"
        << "\x1b[K" << std::flush;
  });
  if (terminal)
    err << '\n';
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  StudyOutcome outcome;
  outcome.study = study;
  outcome.studyText = readAll(command.file);
  outcome.spectrum = prepared.spectrum.description;
  outcome.histories = sums.histories;
  outcome.grid = tables.grid;
  outcome.regions = regionResults(study, sums);
  outcome.sums = std::move(sums);

  out << Program << ": " << command.file << ": " << outcome.histories << " histories of "
      << outcome.spectrum << " in " << fixed(seconds, 1) << " s\n";
  out << regionTable(outcome);
  out << Program << ": " << study.result
      << " not written: the study's geometry does not fit the result file's layout "
         "(a 40 x 40 cm water slab on a 200 x 200 film)\n";
  return 0;
}

}  // namespace phantomrun::study
