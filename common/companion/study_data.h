// What the companion file of a study holds beyond a run's (docs/companion-file.md, "Studies"),
// as plain values: the study file's text and every parameter as the run resolved it, with its
// unit; the receptor maps on the receptor's grid; the named regions with their figures.
// Standard library only; study_companion.h writes them with HDF5.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/companion/companion_data.h"

namespace phantomrun::companion {

struct RegionRecord {
  std::string name;
  bool inSlab = false;  // a VOI (box in the slab) or an ROI (rectangle on the receptor)
  double x[2] = {0, 0}, y[2] = {0, 0};
  double depth[2] = {0, 0};  // VOIs only: from the slab's entrance face
  std::string unit;          // of the figures below, per history
  Estimate total, primary, scattered;
  Estimate scatterToPrimary;
};

// The companion file of a study on the general transport (file kind "phantomrun study").
struct StudyCompanion {
  std::string programVersion;
  std::string generator = GeneratorPhilox;
  uint64_t seed = 0;
  double historiesRequested = 0.0;
  uint64_t historiesSimulated = 0;
  std::string startTime, endTime;
  double cpuSeconds = 0.0, wallSeconds = 0.0;
  std::string spectrum;  // where the spectrum came from
  StudyRecord study;
  // The receptor grid: maps [iy][ix] of `pixel` cm cells, cell (0, 0) at (x0, y0) from the axis.
  double pixelCm = 0.0, x0Cm = 0.0, y0Cm = 0.0;
  std::string receptorUnit;  // of the maps, per history
  Map receptorTotal, receptorTotalError;
  Map receptorPrimary, receptorPrimaryError;
  Map receptorScattered, receptorScatteredError;
  std::vector<RegionRecord> regions;
};

}  // namespace phantomrun::companion
