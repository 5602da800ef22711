// The seeded run of a study on its general geometry: the histories of the spectrum's lines in a
// fixed order, chunks of ChunkHistories, each history with its own Philox stream keyed by the
// seed, so that the sums depend only on the study, the seed and the number of histories.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "study_inputs.h"
#include "study_tallies.h"
#include "study_transport.h"

namespace phantomrun::study {

// The spectrum's lines that get histories, in run order: line k gets its weight times the
// histories, truncated toward zero, as the described run shares them out over its bins.
struct StudyPlan {
  std::vector<double> energies;
  std::vector<uint64_t> firstHistory;  // one entry per line, plus the total at the end
  uint64_t total() const { return firstHistory.empty() ? 0 : firstHistory.back(); }
  uint64_t chunks() const;
};

StudyPlan planStudy(const StudySpectrum& spectrum, double histories);

// A study ready to run: its spectrum, tables and plan, with the input files it read.
struct PreparedStudy {
  StudySpectrum spectrum;
  std::unique_ptr<StudyTables> tables;
  StudyPlan plan;
  std::vector<std::string> files;  // the spectrum file (if any), then the material files
};

// Loads the spectrum and the media of the study from the data folder (study_inputs.h) and builds
// its tables; throws InputError.
PreparedStudy prepareStudy(const Study& study, const std::string& dataFolder);

// Runs every chunk on `threads` threads and returns the exact sums; `progress` is called on
// the calling thread about every half second with the histories done.
StudySums runStudySeeded(const StudyTables& tables, const StudyPlan& plan, uint64_t seed,
                         int32_t threads, const std::function<void(uint64_t)>& progress);

}  // namespace phantomrun::study
