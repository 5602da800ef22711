// A run of phantomrun from its input files to its output files: the reference generator's run
// (the described console protocol, or without prompts) and the seeded runs of studies, whole or
// one share of their chunks (a partial file for merge), stopped at a target precision or
// continued from a checkpoint.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "checkpoint.h"
#include "common/companion/companion_data.h"
#include "input_data.h"
#include "run_target.h"

namespace phantomrun {

constexpr const char* Program = "phantomrun";
// Failures of the run itself (input, output); usage errors end with xray::cli's status 2.
constexpr int RunFailure = 1;

// What the command line asks of a run; every value already checked.
struct RunOptions {
  std::optional<uint64_t> seed;       // independent Philox streams instead of the reference run
  std::optional<int32_t> threads;     // threads of a seeded run (default: the usable cores)
  int32_t partK = 0, partN = 0;       // share K of N of a seeded run; N = 0: the whole run
  std::optional<float> histories;     // instead of Phantom.dat line 5
  std::optional<std::string> result;  // instead of Phantom.dat line 6
  bool noWait = false;                // no Enter prompts; progress and a closing line instead
  std::optional<Target> target;       // stop at this precision (a seeded whole run)
  std::optional<double> checkpointSeconds;  // checkpoints of a seeded run at this interval
  std::string
      dataFolder;  // --data: the folder of Water.mix, Water.xfs, PbMus.dat (or the working one)
  // A study of the described geometry (study_driver.h): its spectrum file and run parameters in
  // place of B_FLUEN.dat and Phantom.dat, and its record for the companion file.
  struct Study {
    std::string file;
    InputFileNames files;  // the data files found, the study's spectrum, the study file
    RunParameters parameters;
    companion::StudyRecord record;
  };
  std::optional<Study> study;
  bool split() const { return partN > 0; }
};

// Runs the simulation and writes its files; returns the exit status after reporting any
// failure on standard error. `resumed`, with `checkpointFile` its absolute name, continues a
// seeded run from its checkpoint.
int runSimulation(const RunOptions& o, const Checkpoint* resumed = nullptr,
                  const std::string& checkpointFile = "");

// phantomrun resume FILE: the run of the checkpoint, in its folder, from its next chunk.
int resumeSimulation(const std::string& checkpointFile, std::optional<int32_t> threads,
                     std::optional<double> checkpointSeconds);

// The cores this process may run on (taskset, a batch system's CPU set), at least 1.
int32_t usableCores();

// Reports a failure on standard error ("phantomrun: message") and returns RunFailure.
int reportFailure(const std::string& message);

}  // namespace phantomrun
