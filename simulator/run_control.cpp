/*
 * Drives a seeded run chunk by chunk, and at each chunk boundary decides whether to stop at the
 * target precision, stop with a checkpoint on SIGINT or SIGTERM, write a timed checkpoint, or
 * refresh the progress line. runSeededRequest turns the command-line request into a RunControl. It
 * checks a resumed checkpoint against this run and loads its sums and next chunk, installs the
 * interrupt handlers and calls runControlled. runControlled passes its afterChunk callback to
 * runSeededInOrder and collects times and checkpoint results in a ControlOutcome. runSeededRequest
 * then reports an interrupt or a failed checkpoint on standard error and sets the exit status.
 */
#include "run_control.h"

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>

namespace phantomrun {

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

// The unit follows the size: below 100 s in seconds, below 6000 s in minutes, otherwise in hours.
// For example, 90 gives "90.0 s", 150 gives "2.5 min" and 7200 gives "2.0 h".
std::string durationText(double seconds) {
  char text[48];
  if (seconds < 100)
    std::snprintf(text, sizeof text, "%.1f s", seconds);
  else if (seconds < 6000)
    std::snprintf(text, sizeof text, "%.1f min", seconds / 60);
  else
    std::snprintf(text, sizeof text, "%.1f h", seconds / 3600);
  return text;
}

std::string percentText(double fraction) {
  char text[32];
  // Below 10 % two significant digits are shown, otherwise three. For example, 0.0123 gives "1.2
  // %" and 0.5 gives "50 %".
  std::snprintf(text, sizeof text, fraction < 0.1 ? "%.2g %%" : "%.3g %%", 100 * fraction);
  return text;
}

// The progress of a watched run on standard error: one line updated in place on a terminal,
// else a plain line at every further tenth of the bound and at least every minute.
class ProgressLine {
 public:
  // `before` is the history count already in the sums when this start began, nonzero after a
  // resume. Subtracting it keeps the time-left rate to the histories this process actually ran.
  ProgressLine(const RunControl& c, uint64_t before) : control(c), historiesBefore(before) {}

  void show(const ExactSums& sums, const companion::Estimate& figure, bool last) {
    const double elapsed = secondsSince(started);
    const uint64_t done = sums.histories;                   // earlier starts of the run included
    const uint64_t now = sums.histories - historiesBefore;  // this start's
    const double fraction =
        control.historiesInRange == 0 ? 1.0 : static_cast<double>(done) / control.historiesInRange;
    const int tenth = static_cast<int>(fraction * 10);
    if (!last) {
      // The show is skipped only when both hold: little time has passed, and (on a file) no new
      // tenth was crossed. A terminal therefore updates at most four times a second, and a file
      // gets a line per tenth or per minute. lastShown starts at the clock's epoch, so the first
      // call always passes.
      if (secondsSince(lastShown) < (terminal ? 0.25 : 60.0) && (terminal || tenth <= lastTenth))
        return;
    }
    lastTenth = tenth;
    lastShown = Clock::now();
    std::string line = "phantomrun: " + std::to_string(done) + " of " +
                       std::to_string(control.historiesInRange) + " histories";
    if (control.figure) {
      line +=
          ", " + control.figure->name + " " +
          figureText(figure, control.target ? "target " + percentText(control.target->relativeError)
                                            : std::string());
    }
    line += ", " + durationText(elapsed) + " elapsed";
    // With no history run yet by this start there is no rate to extrapolate from, and the division
    // below would be by zero.
    if (!last && now > 0) {
      // Histories still to run: to the bound, or fewer when the target's error falls as
      // 1/sqrt(n) before it.
      double toRun = static_cast<double>(control.historiesInRange - done);
      const double error = relativeError(figure);
      if (control.target && std::isfinite(error)) {
        // Relative error scales as 1/sqrt(n), so n(error/target)^2 histories are needed in total.
        // For example, 10000 histories at 2 % with a 1 % target need 40000, which leaves 30000.
        const double needed = static_cast<double>(sums.histories) *
                              std::pow(error / control.target->relativeError, 2);
        toRun = std::min(toRun, std::max(0.0, needed - static_cast<double>(done)));
      }
      // This start's time per history times the histories left: 20 s for 5000 histories and 30000
      // to go gives 120 s, shown as "2.0 min".
      line += ", about " + durationText(elapsed / static_cast<double>(now) * toRun) + " left";
    }
    if (terminal)
      std::cerr << '\r' << line << "\x1b[K" << (last ? "\n" : "") << std::flush;
    else
      std::cerr << line << '\n' << std::flush;
    lineOpen = terminal && !last;
  }

  // Ends a line left open on a terminal, before another message.
  void close() {
    if (lineOpen)
      std::cerr << '\n' << std::flush;
    lineOpen = false;
  }

 private:
  const RunControl& control;
  uint64_t historiesBefore;
  Clock::time_point started = Clock::now();
  Clock::time_point lastShown = Clock::time_point{};
  bool terminal = isatty(STDERR_FILENO) != 0;
  int lastTenth = 0;
  bool lineOpen = false;
};

}  // namespace

std::string figureText(const companion::Estimate& f, const std::string& note) {
  std::string inside;
  // The text stays "undefined" when the value is not finite. The percentage is added only when the
  // relative error is finite as well.
  char text[96] = "undefined";
  if (std::isfinite(f.value)) {
    std::snprintf(text, sizeof text, "%.5g +- %.2g", f.value, f.error);
    const double error = relativeError(f);
    if (std::isfinite(error))
      inside = percentText(error);
  }
  if (!note.empty())
    inside += (inside.empty() ? "" : ", ") + note;
  return inside.empty() ? text : std::string(text) + " (" + inside + ")";
}

// The path is refused only when a readable file exists whose first line is not the checkpoint
// header, so that a user's file is never overwritten.
std::optional<std::string> checkpointPathProblem(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return std::nullopt;  // nothing there (a folder or an unreadable file fails at the write)
  std::string first;
  std::getline(in, first);
  if (first == "phantomrun checkpoint 1")
    return std::nullopt;
  return "'" + path + "' exists and is not a checkpoint of phantomrun; it is left as it is";
}

ControlOutcome runControlled(const TransportTables& tables, const HistoryPlan& plan,
                             const RegionMap& regions, uint64_t seed, int32_t threads,
                             ChunkRange chunks, ExactSums& sums, const RunControl& control) {
  ControlOutcome out;
  const Clock::time_point start = Clock::now();
  const std::clock_t cpuStart = std::clock();
  Clock::time_point lastCheckpoint = start;
  ProgressLine progress(control, sums.histories);

  // Earlier starts' times come from control.base, so the totals continue across resumes.
  // std::clock measures processor time of the whole process, summed over threads.
  const auto times = [&] {
    out.wallSeconds = control.base.wallSeconds + secondsSince(start);
    out.cpuSeconds =
        control.base.cpuSeconds + static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
  };
  // A failed write records its message without stopping the run, and a later success clears it.
  // checkpointProblem therefore describes only the latest attempt, while checkpointWritten stays
  // true once any write succeeded.
  const auto save = [&](const ExactSums& s, uint64_t next) {
    const Clock::time_point began = Clock::now();
    Checkpoint c = control.base;
    times();
    c.cpuSeconds = out.cpuSeconds;
    c.wallSeconds = out.wallSeconds;
    c.nextChunk = next;
    c.sums = s;
    if (const auto problem = writeCheckpoint(control.checkpointPath, c)) {
      out.checkpointProblem = *problem;
    } else {
      out.checkpointWritten = true;
      out.checkpointProblem.clear();
    }
    ++out.checkpoints;
    out.checkpointSeconds += secondsSince(began);
    lastCheckpoint = Clock::now();
  };

  companion::Estimate figure;
  // Returning true stops the run. The target test comes first, so a run that reaches its target
  // stops without a checkpoint. After the final chunk the callback returns before the interrupt,
  // checkpoint and progress steps, because the end of the run handles those.
  const auto afterChunk = [&](const ExactSums& s, uint64_t next) {
    if (control.figure)
      figure = control.figure->evaluate(s);
    if (control.target && targetReached(figure, control.target->relativeError)) {
      out.targetReached = true;
      return true;
    }
    if (next >= chunks.end)
      return false;
    // The checkpoint records `next`, so a resume starts exactly at the first chunk not yet in the
    // sums.
    if (const int signal = interruptSignal()) {
      out.interruptedBy = signal;
      save(s, next);
      return true;
    }
    if (control.checkpointSeconds >= 0 &&
        secondsSince(lastCheckpoint) >= control.checkpointSeconds) {
      save(s, next);
    }
    if (control.showProgress)
      progress.show(s, figure, false);
    return false;
  };
  out.nextChunk = runSeededInOrder(tables, plan, regions, seed, threads, chunks, sums, afterChunk);
  // When the range is empty the callback never runs, so the figure is evaluated once here from the
  // sums as loaded.
  if (control.figure && chunks.first >= chunks.end)
    figure = control.figure->evaluate(sums);
  times();
  // After an interrupt no final progress line is drawn; runSeededRequest prints the stop message
  // instead. close ends any open terminal line first.
  if (control.showProgress && out.interruptedBy == 0)
    progress.show(sums, figure, true);
  progress.close();
  return out;
}

SeededResult runSeededRequest(const TransportTables& tables, const HistoryPlan& plan,
                              const RegionMap& regions, SeededRequest r, ExactSums& sums) {
  SeededResult result;
  RunControl control;
  control.figure = r.figure;
  control.target = r.target;
  control.checkpointSeconds = r.checkpointSeconds;
  control.checkpointPath = r.checkpointPath;
  control.historiesInRange = historiesIn(plan, r.chunks);
  control.base = std::move(r.base);
  Checkpoint& base = control.base;
  base.checkpointSeconds = r.checkpointSeconds;
  base.totalChunks = plan.chunks();
  base.firstChunk = r.chunks.first;
  base.endChunk = r.chunks.end;
  ChunkRange toRun = r.chunks;
  if (r.resumed) {
    const Checkpoint& c = *r.resumed;
    // Names the first input file whose hash differs. When none does, the version or the parameters
    // are blamed. Only the entries both lists share are compared.
    if (c.fingerprint != base.fingerprint) {
      std::string what = "the program version or the run parameters differ";
      for (std::size_t i = 0; i < base.inputHashes.size() && i < c.inputHashes.size(); ++i) {
        if (base.inputHashes[i] != c.inputHashes[i]) {
          what = base.inputHashes[i][0] + " has changed";
          break;
        }
      }
      std::cerr << "phantomrun: cannot resume '" << r.checkpointPath << "': " << what
                << " since the checkpoint was written" << std::endl;
      result.status = 1;
      return result;
    }
    // The chunk layout must match, or the checkpoint's nextChunk and sums would refer to different
    // histories.
    if (c.totalChunks != base.totalChunks || c.firstChunk != base.firstChunk ||
        c.endChunk != base.endChunk) {
      std::cerr << "phantomrun: cannot resume '" << r.checkpointPath
                << "': its chunks are not this run's" << std::endl;
      result.status = 1;
      return result;
    }
    // Replaces the caller's sums and carries the start time and the accumulated times, so the
    // totals and the next checkpoint continue the first run.
    sums = c.sums;
    toRun.first = c.nextChunk;
    base.startTime = c.startTime;
    base.cpuSeconds = c.cpuSeconds;
    base.wallSeconds = c.wallSeconds;
  }
  // Handlers are installed only once the checkpoint checks have passed, just before the simulation
  // starts.
  installInterruptHandlers();
  ControlOutcome& out = result.outcome;
  out = runControlled(tables, plan, regions, r.seed, r.threads, toRun, sums, control);
  if (out.interruptedBy != 0) {
    // Flushing standard output first keeps the stop message after any results already printed.
    std::cout << std::flush;
    std::cerr << "phantomrun: stopped by " << (out.interruptedBy == SIGINT ? "SIGINT" : "SIGTERM")
              << " after " << sums.histories << " of " << control.historiesInRange << " histories";
    if (out.checkpointWritten) {
      std::cerr << "; the checkpoint is " << r.checkpointPath
                << "\nphantomrun: continue with: phantomrun resume " << r.checkpointPath
                << std::endl;
    } else {
      std::cerr << "; no checkpoint: " << out.checkpointProblem << std::endl;
    }
    // Follows the shell convention for death by a signal; for example, SIGINT (2) gives 130.
    result.status = 128 + out.interruptedBy;
  } else if (!out.checkpointProblem.empty()) {
    std::cerr << "phantomrun: warning: the last checkpoint could not be written: "
              << out.checkpointProblem << std::endl;
  }
  return result;
}

}  // namespace phantomrun
