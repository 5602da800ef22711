// The pictures and the summary of a study's companion file (phantomrun --study of a geometry
// other than the described one): the receptor maps with the ROIs outlined and named, and the
// list of the regions with their standard errors.
#pragma once

#include <QImage>
#include <string>

#include "common/companion/study_data.h"

namespace phantomview {

// One line per region: name, kind, total, primary, scattered and scatter-to-primary ratio, each
// with its standard error, in the region's unit.
std::string regionsText(const phantomrun::companion::StudyCompanion& study,
                        const std::string& fileName);

// A receptor map (mean per history per cell) on a linear colour scale from 0 to its largest
// value, x to the right and y upward, the ROIs outlined and named, with a colour bar.
QImage drawReceptorMap(const phantomrun::companion::StudyCompanion& study,
                       const phantomrun::companion::Map& map, const std::string& title);

}  // namespace phantomview
