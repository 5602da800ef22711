// A seeded run watched chunk by chunk: the progress line with the running value and relative
// error of the followed figure and an estimate of the time left, the stop at a target
// precision, checkpoints at a fixed interval, and the checkpoint and stop asked for by SIGINT
// or SIGTERM. Everything happens at chunk boundaries, on sums that are those of the first chunks
// of the run, so the stop and the files do not depend on the number of threads or on when a
// checkpoint was written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "checkpoint.h"
#include "run_target.h"
#include "study_run.h"

namespace phantomrun {

struct RunControl {
  const NamedFigure* figure = nullptr;  // followed on the progress line (the targeted one)
  std::optional<Target> target;
  double checkpointSeconds = -1.0;  // negative: checkpoints only when interrupted
  std::string checkpointPath;
  Checkpoint base;  // how the run was asked for and its fingerprint; the rest is filled here
  bool showProgress = true;
  uint64_t historiesInRange = 0;  // histories of the chunks this process runs (the bound)
};

struct ControlOutcome {
  uint64_t nextChunk = 0;
  bool targetReached = false;
  int interruptedBy = 0;           // SIGINT or SIGTERM when the run stopped for it
  bool checkpointWritten = false;  // at least one checkpoint is on disk
  std::string checkpointProblem;   // why the last checkpoint could not be written
  double checkpointSeconds = 0.0;  // time spent writing checkpoints
  int checkpoints = 0;
  double cpuSeconds = 0.0, wallSeconds = 0.0;  // this start's and the earlier ones'
};

// Runs `chunks` (chunks.first the next chunk of `sums`) under `control`.
ControlOutcome runControlled(const TransportTables& tables, const HistoryPlan& plan,
                             const RegionMap& regions, uint64_t seed, int32_t threads,
                             ChunkRange chunks, ExactSums& sums, const RunControl& control);

// A seeded run as the command line asks for it: fresh, or continued from a checkpoint.
struct SeededRequest {
  uint64_t seed = 0;
  int32_t threads = 1;
  ChunkRange chunks;  // this process's chunks: all of them, or its share of a split run
  const NamedFigure* figure = nullptr;
  std::optional<Target> target;
  double checkpointSeconds = -1.0;  // negative: checkpoints only when interrupted
  std::string checkpointPath;
  const Checkpoint* resumed = nullptr;
  // How the run was asked for (folder, seed, histories, result, part, target, fingerprint,
  // start time); the chunks, the interval and the times are filled in here.
  Checkpoint base;
};

// Runs the request into `sums` (zero, or the checkpoint's). On an interrupt it says on standard
// error where the checkpoint is and how to go on; `status` is then 128 + the signal, and
// nonzero as well when the checkpoint does not belong to this run (said on standard error).
struct SeededResult {
  ControlOutcome outcome;
  int status = 0;
};
SeededResult runSeededRequest(const TransportTables& tables, const HistoryPlan& plan,
                              const RegionMap& regions, SeededRequest request, ExactSums& sums);

// "0.2345 +- 0.0031 (1.3 %)" for a figure, "undefined" when it has no value; a note goes inside
// the parentheses: "(1.3 %, target 1 %)".
std::string figureText(const companion::Estimate& figure, const std::string& note = "");

// Why `path` must not be used for a checkpoint (it holds something that is not one), or nothing.
std::optional<std::string> checkpointPathProblem(const std::string& path);

}  // namespace phantomrun
