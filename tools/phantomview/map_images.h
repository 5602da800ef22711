// The pictures of a result, drawn headless into QImage with QPainter: the film map, the two
// slice maps and the profiles. A QGuiApplication must exist (fonts); the offscreen platform
// serves.
#pragma once

#include <QImage>
#include <QRect>
#include <string>

#include "result_reader.h"

namespace phantomview {

enum class MapScale { Linear, Logarithmic };

// Where a map picture puts its parts. Cells are squares of `pixelsPerCell` pixels. In the film
// map x grows to the right and y upward (y = 0 at the bottom edge of `plot`); in the slice maps
// x grows to the right and depth downward (z = 0 at the top edge of `plot`).
struct MapLayout {
  int width = 0;
  int height = 0;
  int pixelsPerCell = 0;
  QRect plot;
  QRect colourBar;
};

MapLayout filmMapLayout();
MapLayout sliceMapLayout();

// The film map in keV per history per cell, on a linear scale from 0 to the largest cell.
QImage drawFilmMap(const ResultData& data, const std::string& title);

// Slice map of kind PrimaryKind or ScatteredKind in keV per history per cell.
QImage drawSliceMap(const ResultData& data, int kind, MapScale scale, const std::string& title);

// Two panels: the film profile across x through the field centre, and the depth profiles of
// primary, scattered and total deposition beside the central axis on the open and lead sides.
QImage drawProfiles(const ResultData& data, const std::string& title);

// The picture as PNG bytes.
std::string pngBytes(const QImage& image);

}  // namespace phantomview
