// 32-bit floating-point TIFF files of the maps, one image per file, with the run's description
// in the ImageDescription tag: ImageJ, Fiji and most image tools open them directly, with the
// values as they are (keV per history) and the pixel size of 0.2 cm from the resolution tags.
// The only place of phantomview that calls libtiff.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "result_summary.h"
#include "view_data.h"

namespace phantomview {

struct FloatImage {
  int width = 0;
  int height = 0;
  std::vector<float> pixels;  // row by row, row 0 at the top
  double pixelsPerCm = 0.0;   // the same across and down
  std::string description;    // UTF-8 text of the ImageDescription tag
};

// A map as an image oriented like its picture: film maps with y = 40 cm at the top, slice maps
// with depth 0 at the top; x from 0 at the left. The description is `lines` joined by LF.
FloatImage floatImageOf(const CellMap& map, MapValues values, bool film,
                        const std::vector<std::string>& lines);

// Writes the image under a temporary name beside `path` and renames it over `path`; returns
// nothing on success, else a message naming the file and the problem.
std::optional<std::string> writeFloatTiff(const std::string& path, const FloatImage& image);

// Reads a single-channel 32-bit float TIFF as written above; throws std::runtime_error naming
// the file and the problem.
FloatImage readFloatTiff(const std::string& path);

}  // namespace phantomview
