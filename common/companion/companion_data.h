// What a run's companion file holds (Result.h5 beside Result.dat), as plain values: the film
// map (total, primary, scattered) and the two slice maps as means per history with their
// standard errors, the summary figures with theirs, the spectrum header and run parameters, and
// how the run was made. The partial file of a run split over processes holds the same for its
// share, plus the exact sums that `phantomrun merge` adds up.
//
// Standard library only: the simulator fills these values, companion_file.h moves them to and
// from HDF5, and the viewer reads them; only that module touches HDF5.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "common/film_region.h"

namespace phantomrun::companion {

// Film map: 200 x 200 cells of 0.2 cm; slice maps: 100 depth bins x 200 columns of 0.2 cm
// (the film grid of common/film_region.h).
constexpr int32_t FilmCells = xray::film_region::kCells;
constexpr int32_t DepthCells = xray::film_region::kDepthCells;
constexpr int32_t HeaderLines = 9;

// A map of doubles stored row by row: values[row * columns + column]. Film maps have rows iy
// and columns ix; slice maps rows iz (depth) and columns ix.
struct Map {
  int32_t rows = 0;
  int32_t columns = 0;
  std::vector<double> values;

  double at(int32_t row, int32_t column) const {
    return values[static_cast<std::size_t>(row) * columns + column];
  }
};

// An estimate with its standard error; the value is NaN when the figure has nothing to divide
// by, the error NaN when it is not known.
struct Estimate {
  double value = std::numeric_limits<double>::quiet_NaN();
  double error = std::numeric_limits<double>::quiet_NaN();

  bool known() const { return value == value; }
  bool hasError() const { return error == error; }
};

struct SummaryFigures {
  // Film cells of the field, split at the lead edge x = 20 cm (see common/film_region.h).
  xray::FieldCells cells;
  Estimate meanFilmOpen;  // keV per history per film cell, open half of the field
  Estimate meanFilmLead;  // the same under the lead
  Estimate leadToOpen;    // meanFilmLead / meanFilmOpen
  // Scattered over primary deposition in the central slice, all depths, per half of the field.
  Estimate scatterToPrimarySliceOpen;
  Estimate scatterToPrimarySliceLead;
  // Scattered over primary energy reaching the film over each half of the field.
  Estimate scatterToPrimaryFilmOpen;
  Estimate scatterToPrimaryFilmLead;
};

struct StudyParameter {
  std::string key;  // as in the study file, "slab.thickness_cm"
  bool isText = false;
  double number = 0.0;
  std::string text;
  std::string unit;  // of a number; empty for a pure number
};

// The study a run was made from (phantomrun --study): written as /study into its companion file.
struct StudyRecord {
  std::string text;  // the study file as read, then one "# --set key=value" line per override
  std::vector<StudyParameter> parameters;
};

struct CompanionData {
  std::string programVersion;
  std::string generator;  // GeneratorReference or GeneratorPhilox
  bool seeded = false;
  uint64_t seed = 0;  // only when seeded
  // The nine header lines of B_FLUEN.dat as they stand in the file (not cut to 30 bytes; bytes
  // as written, Shift_JIS for the Japanese edition).
  std::array<std::string, HeaderLines> spectrumHeader;
  double leadThicknessMm = 0.0;
  double phantomThicknessCm = 0.0;
  double fieldSizeCm = 0.0;
  double ffdCm = 0.0;
  double historiesRequested = 0.0;  // Phantom.dat line 5 or --histories
  uint64_t historiesSimulated = 0;  // the sum of the bins' truncated photon counts
  std::string startTime;            // local time, "YYYY-MM-DDTHH:MM:SS"
  std::string endTime;
  double cpuSeconds = 0.0;   // processor time of the simulation, all threads
  double wallSeconds = 0.0;  // elapsed time of the simulation
  // How the four times above were combined from the partial files of a merged run (empty for a
  // run in one process): the earliest start, the latest end, the processor times summed and
  // the longest part's elapsed time.
  std::string timesCombined;
  // Means per history (keV) and their standard errors.
  Map filmTotal, filmTotalError;
  Map filmPrimary, filmPrimaryError;
  Map filmScattered, filmScatteredError;
  Map slicePrimary, slicePrimaryError;
  Map sliceScattered, sliceScatteredError;
  SummaryFigures summary;
  // The study the run was made from, when it was (written, not read back).
  std::optional<StudyRecord> study;
};

inline constexpr const char* GeneratorReference = "reference lagged Fibonacci, 14 bits";
inline constexpr const char* GeneratorPhilox = "Philox4x32-10, 24 bits";

// The exact state of a seeded run's share, from which merge rebuilds the whole run.
struct PartialState {
  std::string fingerprint;  // hash of the input files' bytes, the parameters and the seed
  // Input file name and the hash of its bytes, for the report of a mismatch.
  std::vector<std::array<std::string, 2>> inputHashes;
  std::string resultName;                             // NAME of NAME.partK-N.h5
  std::array<std::string, HeaderLines> resultHeader;  // the 30-byte texts of the result file
  int32_t part = 0, parts = 0;                        // K and N of --part K/N
  uint64_t chunkSize = 0;
  uint64_t totalChunks = 0;
  uint64_t firstChunk = 0;  // chunks firstChunk .. endChunk - 1 are in this file
  uint64_t endChunk = 0;
  uint64_t totalHistories = 0;  // histories of the whole run
  // Exact sums as 128-bit fixed-point numbers, each as two 64-bit words (low word first, high
  // word as a signed two's-complement value), in the order the simulator defines.
  std::vector<uint64_t> exactWords;
};

struct PartialData {
  CompanionData companion;  // the share's own means and errors, readable like a companion file
  PartialState state;
};

}  // namespace phantomrun::companion
