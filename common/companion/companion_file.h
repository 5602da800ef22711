// Reading and writing the companion file of a run (HDF5) and the partial file of a share of a
// seeded run. With hdf5_io.h the only place of the tool set that calls HDF5: the simulator and
// the viewer use these functions and the plain values of companion_data.h. The layout is
// documented in docs/companion-file.md.
#pragma once

#include <string>

#include "common/companion/companion_data.h"

namespace phantomrun::companion {

// Writes the file under a temporary name in the same folder and renames it over `path` once
// complete, so that a failed write never leaves a half-written file nor damages an earlier
// one. Throws std::runtime_error naming the file and the problem.
void writeCompanionFile(const std::string& path, const CompanionData& data);
void writePartialFile(const std::string& path, const PartialData& data);

// Reads a companion file, or the companion part of a partial file. Throws std::runtime_error
// naming the file and the missing or malformed item.
CompanionData readCompanionFile(const std::string& path);
PartialData readPartialFile(const std::string& path);

}  // namespace phantomrun::companion
