// The description of a run as a few lines of UTF-8 text: beam (the spectrum header), geometry
// (lead, phantom, field, FFD) and the run (histories, generator and seed, program, files). The
// same lines stand in the footer of every picture, at the head of every CSV file and in the
// description tag of every TIFF file, so that each output can be traced to what made it.
#pragma once

#include <string>
#include <vector>

#include "view_data.h"

namespace phantomview {

// "Beam: ...", "Geometry: ...", "Run: ...".
std::vector<std::string> describeRun(const RunDescription& run);

// Whether a spectrum header line names an optional filter slot left empty (" Optional filter
// (1) =  : 0 mm", or the same in Japanese): nothing but blanks between "=" and " : ".
bool isEmptyFilterLine(const std::string& line);

// The lines as CSV comment lines ("# " before each, LF after).
std::string csvComment(const std::vector<std::string>& lines);

}  // namespace phantomview
