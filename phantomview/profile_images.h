// The profile pictures of a result, drawn headless into QImage with QPainter (see
// picture_frame.h): the band-averaged profiles and the differences of two results' profiles.
#pragma once

#include <QImage>
#include <string>

#include "band_profiles.h"
#include "picture_frame.h"
#include "view_data.h"

namespace phantomview {

// The band-averaged profiles with shaded +-1 sigma bands: the film signal across x (total,
// primary and scattered), the scatter fraction across the lead edge, and the depth profiles on
// either side of the lead edge in two panels.
QImage drawProfiles(const ViewProfiles& profiles, const SummaryFigures& figures,
                    double phantomThicknessCm, const std::string& title,
                    const PictureOptions& options);

// A - B of the profiles with the combined +-1 sigma bands.
QImage drawDifferenceProfiles(const ViewProfiles& difference, double phantomThicknessCm,
                              const std::string& title, const PictureOptions& options);

}  // namespace phantomview
