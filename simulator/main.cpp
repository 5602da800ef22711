// phantomrun: Monte Carlo simulation of an X-ray beam from a point focus through a water slab
// half covered by a lead sheet, scoring the energy at the film plane under the slab and the
// energy deposited in a thin central slice. All files by their plain names in the working
// directory.
//
// Without arguments it runs the console protocol: banner, Enter, the reference generator's
// run with one line per energy bin, the result file (and its companion file beside it), the
// closing lines, Enter. Options (phantomrun --help) make runs for studies: independent streams
// (--seed), threads, shares of a run for several processes, and `merge` of their partial files;
// a seeded run may stop at a target precision, write checkpoints and be resumed from them.
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "fixed_field.h"
#include "merge.h"
#include "run_target.h"
#include "simulation_run.h"
#include "study_driver.h"

namespace {

using namespace phantomrun;

// The command line as typed; parseOptions checks it and hands a run its RunOptions.
struct Options {
  std::optional<uint64_t> seed;
  std::optional<int32_t> threads;
  std::optional<std::string> part;  // "K/N"
  // Set from `part` by parseOptions only after its sscanf check; both stay 0 without --part, and
  // RunOptions receives those zeros.
  int32_t partK = 0, partN = 0;
  std::optional<std::string> histories;
  std::optional<std::string> result;
  bool noWait = false;
  bool merge = false;
  std::vector<std::string> partials;
  std::optional<std::string> target;        // "FIGURE=REL"
  std::optional<double> checkpointSeconds;  // --checkpoint
  std::optional<std::string> resumeFile;    // phantomrun resume FILE
  std::optional<std::string> study;
  std::vector<std::string> overrides;
  std::optional<std::string> dataFolder;
};

// Returns an exit status when the program must stop now (a parse result or a usage error) and
// std::nullopt to go on. The checks run in the order merge, resume, study, single run, and each
// returns before `run` is touched. So only a single run fills RunOptions, and each message names
// only what that mode refuses.
std::optional<int> parseOptions(int argc, char** argv, Options& o, RunOptions& run) {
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
  app->add_option("--target", o.target,
                  "Stop at the first chunk boundary where the figure's relative standard error "
                  "is at most REL (1% or 0.01); --histories is the upper bound. Figures:\n" +
                      figureNamesText().substr(0, figureNamesText().size() - 1))
      ->type_name("FIGURE=REL");
  app->add_option("--checkpoint", o.checkpointSeconds,
                  "Write the run's exact state to NAME.checkpoint every SECONDS (a seeded run "
                  "always writes it when stopped by Ctrl-C or SIGTERM)")
      ->type_name("SECONDS");
  CLI::App* resume = app->add_subcommand(
      "resume", "Continue a seeded run from its checkpoint file, to the same result");
  resume->add_option("checkpoint", o.resumeFile, "The checkpoint file NAME.checkpoint")->required();
  resume->add_option("--threads", o.threads, "Threads (default: every core the process may use)");
  resume
      ->add_option("--checkpoint", o.checkpointSeconds,
                   "Checkpoint interval in seconds (default: the interrupted run's)")
      ->type_name("SECONDS");
  app->add_option("--study", o.study,
                  "Run the study described by this TOML file (docs/study-file.md)");
  app->add_option("--set", o.overrides, "key=value: override a key of the study file (repeatable)");
  app->add_option("--data", o.dataFolder,
                  "Folder of Water.mix, Water.xfs, PbMus.dat and the other material and "
                  "scattering files (default: the working folder; a study then also looks in the "
                  "shipped data folder)");
  CLI::App* merge = app->add_subcommand(
      "merge", "Combine the partial files of a split seeded run into its result and companion");
  merge->add_option("partials", o.partials, "The partial files NAME.partK-N.h5")->required();
  merge->add_option("--result", o.result, "Result file name (default: NAME of the partial files)");
  // When xray::cli::parse yields a status, it becomes the exit code and none of the checks below
  // run.
  if (const auto status = xray::cli::parse(*app, argc, argv, std::cout, std::cerr))
    return status;
  // The merge mode is recorded only here; main reads o.merge to choose runMerge.
  o.merge = merge->parsed();
  const auto usage = [](const std::string& message) {
    return xray::cli::usageError(Program, message, std::cerr);
  };
  if (o.merge) {
    // --result is allowed because the merge subcommand binds its own --result to the same
    // o.result.
    if (o.seed || o.threads || o.part || o.histories || o.noWait || o.target || o.checkpointSeconds)
      return usage("merge takes only partial files and --result");
    return std::nullopt;
  }
  // Written as a negated range so that NaN, which fails every comparison, is refused too; the
  // upper bound also keeps infinity out.
  if (o.checkpointSeconds && !(*o.checkpointSeconds >= 0.0 && *o.checkpointSeconds < 1e9))
    return usage("--checkpoint: seconds from 0 up");
  if (o.threads && *o.threads < 1)
    return usage("--threads: at least 1 thread");
  // A resume takes its seed, histories, result name and target from the checkpoint, so those
  // options are refused. The checks on --checkpoint and --threads above still apply.
  if (resume->parsed()) {
    if (o.seed || o.part || o.histories || o.result || o.target || o.noWait)
      return usage("resume takes the checkpoint file, --threads and --checkpoint");
    return std::nullopt;
  }
  if (!o.overrides.empty() && !o.study)
    return usage("--set needs --study: it overrides a key of the study file");
  if (o.study) {
    // A study gets its seed and histories from the study file, so only --threads, --result, --set
    // and --data pass beside --study.
    if (o.seed || o.part || o.histories || o.target || o.checkpointSeconds)
      return usage(
          "--study: the seed and the histories are keys of the study file "
          "(--set run.seed=N, --set run.histories=N); --part, --target and --checkpoint are not "
          "available for studies");
    return std::nullopt;
  }
  // Placed after the merge, resume and study branches, so it only concerns a single run.
  if (o.checkpointSeconds && !o.seed)
    return usage("--checkpoint needs --seed: only a seeded run can be continued");
  if (o.target) {
    if (!o.seed)
      return usage("--target needs --seed: the reference generator's run is one sequence");
    if (o.part)
      return usage("--target and --part: a share of a split run cannot stop on its own");
    // On failure parseTarget's problem text becomes the message. run.target is set before the
    // checks below, but any later usage error returns a status, so the partly filled `run` is not
    // used.
    TargetParse t = parseTarget(*o.target);
    if (!t.target)
      return usage("--target: " + t.problem);
    run.target = t.target;
  }
  if (o.threads && !o.seed)
    return usage("--threads needs --seed: the reference generator's run is one sequence");
  if (o.part && !o.seed)
    return usage("--part needs --seed: only a seeded run can be split");
  if (o.part) {
    // %n stores how many characters were read, so trailing text such as "1/4x" fails the length
    // comparison; %n does not count toward sscanf's return of 2. For example "2/4" gives partK 2,
    // partN 4 and consumed 3, the string's length.
    int consumed = 0;
    if (std::sscanf(o.part->c_str(), "%d/%d%n", &o.partK, &o.partN, &consumed) != 2 ||
        consumed != static_cast<int>(o.part->size()) || o.partN < 1 || o.partK < 1 ||
        o.partK > o.partN) {
      return usage("--part: '" + *o.part + "' is not K/N with 1 <= K <= N");
    }
  }
  if (o.histories) {
    // The !(>= 1) form also refuses NaN, and isfinite refuses infinity. Text containing a blank,
    // comma or tab is refused whatever readFreeReal makes of it. The value is read again below
    // instead of being kept from here.
    const std::optional<float> n = readFreeReal(*o.histories);
    if (!n || !(*n >= 1.0f) || !std::isfinite(*n) ||
        o.histories->find_first_of(" ,\t") != std::string::npos)
      return usage("--histories: '" + *o.histories + "' is not a number of histories (1 or more)");
  }
  // A name made only of blanks and tabs, or an empty one, is refused.
  if (o.result && o.result->find_first_not_of(" \t") == std::string::npos)
    return usage("--result: the name is blank");
  // Every check has passed: the options are copied into RunOptions, and seed and threads stay
  // empty when not given.
  run.seed = o.seed;
  run.threads = o.threads;
  run.partK = o.partK;
  run.partN = o.partN;
  if (o.histories)
    run.histories = readFreeReal(*o.histories);
  run.result = o.result;
  run.noWait = o.noWait;
  run.checkpointSeconds = o.checkpointSeconds;
  run.dataFolder = o.dataFolder.value_or("");
  return std::nullopt;
}

// Only std::runtime_error is caught, which mergePartialFiles throws for unreadable, mismatched or
// incomplete partial files. reportFailure turns its message into the exit status.
int runMerge(const Options& o) {
  try {
    const MergeOutcome merged = mergePartialFiles(o.partials, o.result);
    std::cout << Program << ": merged " << merged.partials << " partial files into "
              << merged.resultName << " and " << merged.companionName << '\n';
    return 0;
  } catch (const std::runtime_error& e) {
    return reportFailure(e.what());
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Only the character type category: numbers are read and written with "." whatever the locale.
  std::setlocale(LC_CTYPE, "");
  Options options;
  RunOptions run;
  if (const auto status = parseOptions(argc, argv, options, run))
    return *status;
  // The modes are tried in the order resume, study, merge, single run, and the first that applies
  // decides the exit status.
  if (options.resumeFile)
    return resumeSimulation(*options.resumeFile, options.threads, options.checkpointSeconds);
  if (options.study) {
    study::StudyCommand command;
    command.file = *options.study;
    command.overrides = options.overrides;
    command.dataFolder = options.dataFolder.value_or("");
    command.threads = options.threads;
    command.result = options.result;
    return study::runStudyCommand(command, std::cout, std::cerr);
  }
  return options.merge ? runMerge(options) : runSimulation(run);
}
