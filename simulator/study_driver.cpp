/*
 * Runs the study command end to end. It reads the study file with its --set overrides, applies the
 * command line's threads and result, and records the file text and resolved keys. A study of the
 * described geometry goes to runSimulation as a seeded run of equivalent RunParameters. Any other
 * study is prepared into tables and a plan, run by runStudySeeded with progress on a terminal, and
 * reduced to receptor maps and region results. These go to standard output and to the companion
 * file; the result file is not written on that path.
 */
#include "study_driver.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>
#include <sstream>

#include "cli/version.h"
#include "common/companion/study_companion.h"
#include "run_setup.h"
#include "simulation_run.h"
#include "study_file.h"
#include "study_inputs.h"
#include "study_runner.h"

namespace phantomrun::study {

namespace {

// Study-file errors return the usage status. Input and output failures go through reportFailure
// and return RunFailure.
constexpr int UsageFailure = 2;

std::string fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// Six significant digits: 0.000123456789 becomes "0.000123457".
std::string general(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

// Reads in binary so the recorded text keeps the file's bytes. An unreadable file yields an empty
// text.
std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The unit of a region's figures, per history.
std::string unitOf(const Study& s, const Region& r) {
  // ROIs under counts score photons, while VOIs always score deposited energy.
  if (!r.inSlab && s.quantity == ReceptorQuantity::Counts)
    return "photons per history";
  return "keV per history";
}

companion::StudyRecord recordOf(const Study& s, const StudyCommand& command) {
  companion::StudyRecord record;
  record.text = readAll(command.file);
  // Adds the missing final newline so each appended "# --set" override starts its own line. An
  // empty text stays empty before the overrides.
  if (!record.text.empty() && record.text.back() != '\n')
    record.text += '\n';
  for (const std::string& o : command.overrides)
    record.text += "# --set " + o + "\n";
  for (const ResolvedParameter& p : resolvedParameters(s))
    record.parameters.push_back({p.key, p.isText, p.number, p.text, p.unit});
  return record;
}

// The described run's parameters from a study of its geometry.
RunParameters runParametersOf(const Study& s) {
  RunParameters p;
  p.leadThickness = static_cast<float>(s.leadCover == LeadCover::None ? 0.0 : s.leadThickness);
  p.phantomThickness = static_cast<float>(s.thickness);
  p.fieldSize = static_cast<float>(s.fieldWidth);
  p.ffd = static_cast<float>(s.sourceToReceptor);
  p.histories = static_cast<float>(s.histories);
  p.resultFileName = s.result;
  return p;
}

// Mean and standard error per history of every receptor cell of one kind (or both).
void receptorMaps(const StudySums& sums, const ReceptorGrid& g, bool primary, bool scattered,
                  companion::Map& mean, companion::Map& error) {
  // sums lays out the primary sums for every cell first, then the scattered ones at an offset of
  // cells(). With 40000 cells, cell 5's scattered sum sits at index 40005.
  const double n = static_cast<double>(sums.histories);
  mean = {g.ny, g.nx, std::vector<double>(static_cast<std::size_t>(g.cells()))};
  error = mean;
  for (int32_t c = 0; c < g.cells(); ++c) {
    Exact s = 0, q = 0;
    if (primary) {
      s += sums.sum[static_cast<std::size_t>(c)];
      q += sums.squares[static_cast<std::size_t>(c)];
    }
    if (scattered) {
      s += sums.sum[static_cast<std::size_t>(c + g.cells())];
      q += sums.squares[static_cast<std::size_t>(c + g.cells())];
    }
    // A history reaches the receptor once, as a primary or a scattered photon: the squares of
    // the total are the squares of its two parts.
    const double m = toDouble(s) / n;
    mean.values[static_cast<std::size_t>(c)] = m;
    // The standard error of the mean is sqrt((q/n - m^2)/(n - 1)). The max with 0 keeps rounding
    // from taking the square root of a negative, and one history or fewer gives 0.
    error.values[static_cast<std::size_t>(c)] =
        n > 1 ? std::sqrt(std::max(0.0, toDouble(q) / n - m * m) / (n - 1)) : 0.0;
  }
}

std::string localTime() {
  return localTimeText();
}

}  // namespace

std::string regionTable(const StudyOutcome& o) {
  std::ostringstream out;
  // Returns an empty text without regions, so the caller prints no table.
  if (o.regions.empty())
    return {};
  out << "region        kind  total                       primary             scattered"
         "           scatter/primary   (eV per history; ROIs of counts in photons)\n";
  for (const RegionResult& r : o.regions) {
    const bool counts = !r.region.inSlab && o.study.quantity == ReceptorQuantity::Counts;
    // keV figures are multiplied by 1000 to print eV. ROIs of counts stay in photons, and the
    // ratio has no unit.
    const double scale = counts ? 1.0 : 1000.0;
    const auto show = [&](const Estimate& e) {
      return general(e.value * scale) + " +- " + general(e.error * scale);
    };
    char line[256];
    std::snprintf(
        line, sizeof line, "%-13s %-5s %-27s %-19s %-19s %s\n", r.region.name.c_str(),
        r.region.inSlab ? "VOI" : "ROI", show(r.total).c_str(), show(r.primary).c_str(),
        show(r.scattered).c_str(),
        (general(r.scatterToPrimary.value) + " +- " + general(r.scatterToPrimary.error)).c_str());
    out << line;
  }
  return out.str();
}

int runStudyCommand(const StudyCommand& command, std::ostream& out, std::ostream& err) {
  Study study;
  try {
    // A bad study file or override ends with status 2 before anything is run.
    study = readStudyFile(command.file, command.overrides);
  } catch (const StudyFileError& e) {
    err << Program << ": " << e.what() << std::endl;
    return UsageFailure;
  }
  // The command line's settings replace the file's before the record is made, so the record shows
  // the result name actually used.
  if (command.threads)
    study.threads = command.threads;
  if (command.result)
    study.result = *command.result;
  const companion::StudyRecord record = recordOf(study, command);

  // The data files are taken from the data folder, and the study file also stands in for
  // Phantom.dat. The exit status is runSimulation's.
  if (isDescribedGeometry(study)) {
    // The described run's geometry: the seeded run of the same parameters, byte for byte.
    RunOptions run;
    run.seed = study.seed;
    run.threads = study.threads;
    run.noWait = true;
    run.result = study.result;
    RunOptions::Study described;
    described.file = command.file;
    described.files.material = dataFile("Water.mix", command.dataFolder);
    described.files.scatter = dataFile("Water.xfs", command.dataFolder);
    described.files.lead = dataFile("PbMus.dat", command.dataFolder);
    described.files.spectrum = study.spectrumFile;
    described.files.parameters = command.file;
    described.parameters = runParametersOf(study);
    described.record = record;
    run.study = described;
    return runSimulation(run);
  }

  PreparedStudy prepared;
  try {
    prepared = prepareStudy(study, command.dataFolder);
  } catch (const InputError& e) {
    return reportFailure(std::string("cannot use input file ") + e.what());
  }
  // The companion's folder is checked before the run, so a bad folder fails before any histories
  // are simulated.
  const std::string companionName = companionFileName(study.result);
  if (const auto problem = folderProblem(companionName))
    return reportFailure("cannot create '" + companionName + "': " + *problem);
  const StudyTables& tables = *prepared.tables;
  const StudyPlan& plan = prepared.plan;
  const int32_t threads = study.threads.value_or(usableCores());
  companion::StudyCompanion c;
  c.startTime = localTime();
  const auto start = std::chrono::steady_clock::now();
  const std::clock_t cpu = std::clock();
  // Progress is shown only on a terminal. '\r' returns to the line start and "\x1b[K" clears what
  // remains of the earlier text.
  const bool terminal = isatty(STDERR_FILENO) != 0;
  StudySums sums = runStudySeeded(tables, plan, study.seed, threads, [&](uint64_t done) {
    if (terminal) {
      err << '\r' << Program << ": " << done << " of " << plan.total() << " histories"
          << "\x1b[K" << std::flush;
    }
  });
  // Ends the progress line so the summary starts on a fresh line.
  if (terminal)
    err << '\n';
  c.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  c.cpuSeconds = static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC;
  c.endTime = localTime();

  StudyOutcome outcome;
  outcome.study = study;
  outcome.spectrum = prepared.spectrum.description;
  outcome.histories = sums.histories;
  outcome.grid = tables.grid;
  // Region results are computed before the sums are moved into the outcome, which would otherwise
  // leave them empty.
  outcome.regions = regionResults(study, sums);
  outcome.sums = std::move(sums);

  c.programVersion = xray::ProjectVersion;
  c.seed = study.seed;
  c.historiesRequested = study.histories;
  c.historiesSimulated = outcome.histories;
  c.spectrum = outcome.spectrum;
  c.study = record;
  c.pixelCm = tables.grid.pixel;
  c.x0Cm = tables.grid.x0;
  c.y0Cm = tables.grid.y0;
  c.receptorUnit =
      study.quantity == ReceptorQuantity::Counts ? "photons per history" : "keV per history";
  // Three map pairs: total, primary only and scattered only, each with its standard error.
  receptorMaps(outcome.sums, tables.grid, true, true, c.receptorTotal, c.receptorTotalError);
  receptorMaps(outcome.sums, tables.grid, true, false, c.receptorPrimary, c.receptorPrimaryError);
  receptorMaps(outcome.sums, tables.grid, false, true, c.receptorScattered,
               c.receptorScatteredError);
  for (const RegionResult& r : outcome.regions) {
    companion::RegionRecord rec;
    rec.name = r.region.name;
    rec.inSlab = r.region.inSlab;
    rec.x[0] = r.region.x.low;
    rec.x[1] = r.region.x.high;
    rec.y[0] = r.region.y.low;
    rec.y[1] = r.region.y.high;
    rec.depth[0] = r.region.z.low;
    rec.depth[1] = r.region.z.high;
    rec.unit = unitOf(study, r.region);
    rec.total = {r.total.value, r.total.error};
    rec.primary = {r.primary.value, r.primary.error};
    rec.scattered = {r.scattered.value, r.scattered.error};
    rec.scatterToPrimary = {r.scatterToPrimary.value, r.scatterToPrimary.error};
    c.regions.push_back(rec);
  }

  out << Program << ": " << command.file << ": " << outcome.histories << " histories of "
      << outcome.spectrum << " in " << fixed(c.wallSeconds, 1) << " s\n";
  out << regionTable(outcome);
  out << Program << ": " << study.result
      << " not written: the study's geometry does not fit the result file's layout (a 40 x 40 "
         "cm water slab on the receptor, a 200 x 200 film of 0.2 cm, no regions)\n";
  // A write failure is reported with status 1 after the summary has already been printed.
  try {
    companion::writeStudyCompanionFile(companionName, c);
  } catch (const std::runtime_error& e) {
    return reportFailure(e.what());
  }
  out << Program << ": wrote " << companionName << std::endl;
  return 0;
}

}  // namespace phantomrun::study
