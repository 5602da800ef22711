// Reading and writing the companion file of a run (HDF5) and the partial file of a share of a
// seeded run. With hdf5_io.h the only place of the tool set that calls HDF5: the simulator and
// the viewer use these functions and the plain values of companion_data.h. The layout is
// documented in docs/companion-file.md.
#pragma once

#include <optional>
#include <string>

#include "common/companion/companion_data.h"

namespace phantomrun::companion {

// Writes the file under a temporary name in the same folder and renames it over `path` once
// complete, so that a failed write never leaves a half-written file nor damages an earlier
// one. A file at `path` that is not a companion or partial file of phantomrun (by its file_kind
// attribute) is never replaced: it is kept and the write refused. Throws std::runtime_error
// naming the file and the problem.
void writeCompanionFile(const std::string& path, const CompanionData& data);
void writePartialFile(const std::string& path, const PartialData& data);

// Why the file at `path` must not be replaced by a companion or partial file: it is there and is
// not one of phantomrun's (not HDF5, or without its file_kind). Nothing when there is no file,
// when it is one of phantomrun's, or when it is not a regular file (replacing that fails on its
// own).
std::optional<std::string> foreignFileAt(const std::string& path);

// Reads a companion file, or the companion part of a partial file. Throws std::runtime_error
// naming the file and the missing or malformed item.
CompanionData readCompanionFile(const std::string& path);
PartialData readPartialFile(const std::string& path);

}  // namespace phantomrun::companion
