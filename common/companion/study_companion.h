// Writing and reading the study parts of companion files (HDF5): the /study group of any run
// made from a study file, and the whole companion file of a study on the general transport.
// The layout is documented in docs/companion-file.md.
#pragma once

#include <string>

#include "common/companion/study_data.h"

namespace phantomrun::companion {

// Writes the file under a temporary name and renames it over `path`; throws std::runtime_error
// naming the file and the problem.
void writeStudyCompanionFile(const std::string& path, const StudyCompanion& data);

// Reads the regions and the receptor maps of a study's companion file (what a viewer draws);
// throws std::runtime_error naming the file and the missing item.
StudyCompanion readStudyCompanionFile(const std::string& path);

}  // namespace phantomrun::companion
