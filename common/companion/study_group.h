// The group /study of a companion file, written by both writers of companion files: /study/text
// and /study/parameters/<key> (a number with its `unit` attribute, or a text). Inside the
// companion module only, as it takes an HDF5 file.
#pragma once

#include <hdf5.h>

#include "common/companion/companion_data.h"

namespace phantomrun::companion {

void writeStudyGroup(hid_t file, const StudyRecord& study);

}  // namespace phantomrun::companion
