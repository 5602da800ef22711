// phantomrun --study FILE: read and check the study, load its inputs, run it and report.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "study.h"
#include "study_tallies.h"

namespace phantomrun::study {

struct StudyCommand {
  std::string file;
  std::vector<std::string> overrides;  // --set key=value, in order
  std::string dataFolder;              // --data, empty for the default places
  std::optional<int32_t> threads;      // --threads
  std::optional<std::string> result;   // --result
};

// The figures of a finished study run, for the report and the companion file.
struct StudyOutcome {
  Study study;
  std::string studyText;  // the study file as read, then the overrides
  std::string spectrum;   // where the spectrum came from
  uint64_t histories = 0;
  ReceptorGrid grid;
  StudySums sums;
  std::vector<RegionResult> regions;
};

// The table of the regions, one line each, as the run prints it.
std::string regionTable(const StudyOutcome& outcome);

// Reads the study and its inputs, runs it and reports; returns the exit status (2 for a study
// that cannot run, 1 for an input or output file that fails).
int runStudyCommand(const StudyCommand& command, std::ostream& out, std::ostream& err);

}  // namespace phantomrun::study
