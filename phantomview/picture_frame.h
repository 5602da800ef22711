// What every picture of phantomview shares: the options, the font, the inks and the colours of
// primary and scattered photons, the title, the footer with the run's description, the texts of
// ranges and estimates, and the PNG encoding. Drawn headless with Qt Gui: a QGuiApplication must
// exist (fonts); the offscreen platform serves.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>
#include <limits>
#include <string>
#include <vector>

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
  std::vector<std::string> footer;        // the run's description (see run_metadata.h)
  FilmUnit filmUnit = FilmUnit::PerCell;  // what the film maps' values are per
};

// The depth bins a slice map shows: down to the phantom's bottom (the bin that holds it), at
// least one, at most the 100 that are scored (20 cm).
int shownDepthRows(double phantomThicknessCm);

// The picture as PNG bytes.
std::string pngBytes(const QImage& image);

// The font of every text in the pictures: Liberation Sans, and IPAGothic for the Japanese
// characters of a Japanese edition's spectrum header.
QFont pictureFont(int pixelSize);

// The parts the map and profile pictures draw with.
namespace picture_parts {

constexpr double TickStepCm = 5.0;
constexpr int FontPixels = 13;

// A film cell is 0.2 x 0.2 cm (or the film values are per cm^2, --per-area); a slice cell is
// 0.2 cm along x and z and spans the slice's 0.5 cm along y.
inline QString filmUnit(FilmUnit unit) {
  const std::string text = filmUnitText(unit);
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
inline const QString SliceCellUnit = QStringLiteral("keV per history per 0.2 x 0.2 x 0.5 cm cell");

inline const QColor Ink(30, 30, 30);
inline const QColor FooterInk(70, 70, 70);
// Cells without a value (nothing to divide by) and masked noisy cells.
inline const QColor NoValue(200, 200, 200);
inline const QColor LeadShade(232, 232, 232);
inline const QColor PrimaryColour(31, 78, 156);  // blue
// Orange: apart from blue also for colour-blind readers.
inline const QColor ScatterColour(217, 95, 2);
inline const QColor FractionColour(117, 62, 160);  // purple

constexpr double NotANumber = std::numeric_limits<double>::quiet_NaN();

QString text(const std::string& s);
QColor translucent(QColor c, int alpha);

// A step of 1, 2 or 5 times a power of ten giving about `count` intervals over `span`.
double niceStep(double span, int count);

void drawTitle(QPainter& painter, int width, const std::string& title);
QImage blankImage(int width, int height);

// The picture with the footer lines below it, each wrapped to the picture's width, under a
// thin rule.
QImage withFooter(const QImage& picture, const std::vector<std::string>& lines);

// An estimate with its error to four digits, or "n/a".
std::string estimateText(const Estimate& e);

}  // namespace picture_parts

}  // namespace phantomview
