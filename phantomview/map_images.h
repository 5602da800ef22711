// The pictures of a result, drawn headless into QImage with QPainter: film maps (total, primary,
// scattered, relative standard error, scatter fraction), slice maps, profiles, and the
// differences of two results. Every picture ends in a footer with the run's description (beam,
// geometry, histories, generator). A QGuiApplication must exist (fonts); the offscreen platform
// serves.
#pragma once

#include <QFont>
#include <QImage>
#include <QRect>
#include <string>
#include <vector>

#include "band_profiles.h"
#include "view_data.h"

namespace phantomview {

enum class MapScale { Linear, Logarithmic };

// What a map does with the cells whose relative standard error exceeds NoisyRelativeError.
enum class NoisyCells {
  Mark,  // a dot in the middle of the cell, in black or white against its colour
  Mask,  // the cell in the grey of "no value"
  Show   // drawn like any other cell
};

// A cell whose standard error exceeds half its mean lies within two standard errors of zero:
// its colour tells more about the noise than about the signal.
constexpr double NoisyRelativeError = 0.5;

struct PictureOptions {
  MapScale scale = MapScale::Linear;  // of the film and slice maps of keV per history
  NoisyCells noisy = NoisyCells::Mark;
  std::vector<std::string> footer;  // the run's description (see run_metadata.h)
};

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

// The depth bins a slice map shows: down to the phantom's bottom (the bin that holds it), at
// least one, at most the 100 that are scored (20 cm).
int shownDepthRows(double phantomThicknessCm);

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

// The band-averaged profiles with shaded +-1 sigma bands: the film signal across x (total,
// primary and scattered), the scatter fraction across the lead edge, and the depth profiles on
// either side of the lead edge in two panels.
QImage drawProfiles(const ViewProfiles& profiles, const SummaryFigures& figures,
                    double phantomThicknessCm, const std::string& title,
                    const PictureOptions& options);

// A - B of two film maps on a symmetric diverging scale; with errors, also (A - B) / sigma.
QImage drawDifferenceMap(const CellMap& difference, const std::string& title,
                         const PictureOptions& options);
QImage drawSignificanceMap(const CellMap& difference, const std::string& title,
                           const PictureOptions& options);

// A - B of the profiles with the combined +-1 sigma bands.
QImage drawDifferenceProfiles(const ViewProfiles& difference, double phantomThicknessCm,
                              const std::string& title, const PictureOptions& options);

// The picture as PNG bytes.
std::string pngBytes(const QImage& image);

// The font of every text in the pictures: Liberation Sans, and IPAGothic for the Japanese
// characters of a Japanese edition's spectrum header.
QFont pictureFont(int pixelSize);

}  // namespace phantomview
