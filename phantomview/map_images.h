// The map pictures of a result, drawn headless into QImage with QPainter: film maps (total,
// primary, scattered, relative standard error, scatter fraction), slice maps, and the
// differences of two results' film maps. Every picture ends in a footer with the run's
// description (beam, geometry, histories, generator); what the pictures share, and the options,
// are in picture_frame.h, the profiles in profile_images.h.
#pragma once

#include <QImage>
#include <QRect>
#include <string>
#include <vector>

#include "picture_frame.h"
#include "view_data.h"

namespace phantomview {

// Where a map picture puts its parts (the footer follows below `height`). Cells are squares of
// `pixelsPerCell` pixels. In film maps x grows to the right and y upward (y = 0 at the bottom
// edge of `plot`); in slice maps x grows to the right and depth downward (z = 0 at the top edge
// of `plot`).
struct MapLayout {
  int width = 0;
  int height = 0;
  int pixelsPerCell = 0;
  QRect plot;
  QRect colourBar;
};

MapLayout filmMapLayout();
MapLayout sliceMapLayout(int depthRows);

// A film map in keV per history per cell, on the scale of the options.
QImage drawFilmMap(const CellMap& film, const std::string& title, const PictureOptions& options);

// The relative standard error of every film cell, 0 to 100 % (and above, in the top colour).
QImage drawRelativeErrorMap(const CellMap& film, const std::string& title,
                            const PictureOptions& options);

// The scatter fraction S / (P + S) of every film cell, 0 to 1, with the scatter-to-primary
// ratios of the two halves from `figures` over the halves. `histories` is N of the means.
QImage drawScatterFractionMap(const CellMap& primary, const CellMap& scattered,
                              const SummaryFigures& figures, double histories,
                              const std::string& title, const PictureOptions& options);

// A slice map (primary or scattered) in keV per history per cell, down to the phantom's bottom.
QImage drawSliceMap(const CellMap& slice, double phantomThicknessCm, const std::string& title,
                    const PictureOptions& options);

// A - B of two film maps on a symmetric diverging scale; with errors, also (A - B) / sigma.
QImage drawDifferenceMap(const CellMap& difference, const std::string& title,
                         const PictureOptions& options);
QImage drawSignificanceMap(const CellMap& difference, const std::string& title,
                           const PictureOptions& options);

}  // namespace phantomview
