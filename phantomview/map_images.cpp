#include "map_images.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>

#include "band_profiles.h"
#include "colour_map.h"
#include "number_text.h"

namespace phantomview {

using namespace picture_parts;

namespace {

// Three pixels per 0.2 cm cell: the 40 cm film map becomes 600 pixels wide, large enough to see
// single cells and small enough for a README page.
constexpr int PixelsPerCell = 3;
constexpr int MarginLeft = 80;    // room for the y tick labels and the axis title
constexpr int MarginTop = 76;     // title, colour bar title and the open / lead labels
constexpr int MarginBottom = 56;  // x tick labels and the axis title
constexpr int BarGap = 28;
constexpr int BarWidth = 22;
constexpr int BarLabels = 96;  // tick labels of the colour bar

QColor toQColor(Rgb c) {
  return QColor(c.r, c.g, c.b);
}

MapLayout mapLayout(int columns, int rows) {
  MapLayout layout;
  layout.pixelsPerCell = PixelsPerCell;
  layout.plot = QRect(MarginLeft, MarginTop, columns * PixelsPerCell, rows * PixelsPerCell);
  layout.colourBar =
      QRect(layout.plot.right() + 1 + BarGap, layout.plot.top(), BarWidth, layout.plot.height());
  layout.width = layout.colourBar.right() + 1 + BarLabels;
  layout.height = layout.plot.bottom() + 1 + MarginBottom;
  return layout;
}

enum class Palette { Viridis, Diverging };

Rgb paletteColour(Palette palette, double t) {
  return palette == Palette::Viridis ? viridis(t) : diverging(t);
}

// Tick values of a colour scale: round steps on a linear scale, the decades on a logarithmic
// one.
std::vector<double> scaleTicks(const ColourScale& scale) {
  std::vector<double> ticks;
  if (scale.logarithmic) {
    for (double e = std::ceil(std::log10(scale.low) - 1e-9);
         e <= std::floor(std::log10(scale.high) + 1e-9); e += 1.0)
      ticks.push_back(std::pow(10.0, e));
  } else {
    const double step = niceStep(scale.high - scale.low, 4);
    for (int k = static_cast<int>(std::ceil(scale.low / step - 1e-9));
         k * step <= scale.high * (1 + 1e-9); ++k)
      ticks.push_back(k * step);
  }
  return ticks;
}

// The colour bar with its ticks, and above it, right-aligned with the picture, what the colours
// stand for.
void drawColourBar(QPainter& painter, const MapLayout& layout, const ColourScale& scale,
                   Palette palette, const QString& quantity) {
  const QRect& bar = layout.colourBar;
  for (int row = 0; row < bar.height(); ++row) {
    const double t = 1.0 - (row + 0.5) / bar.height();  // top of the bar is the top of the scale
    painter.setPen(toQColor(paletteColour(palette, t)));
    painter.drawLine(bar.left(), bar.top() + row, bar.right(), bar.top() + row);
  }
  painter.setPen(Ink);
  painter.drawRect(bar.adjusted(0, 0, -1, -1));
  painter.drawText(QRect(0, 30, layout.width - 8, 18), Qt::AlignRight | Qt::AlignVCenter, quantity);
  for (double value : scaleTicks(scale)) {
    const int y = bar.bottom() -
                  static_cast<int>(std::lround(scalePosition(scale, value) * (bar.height() - 1)));
    painter.drawLine(bar.right() + 1, y, bar.right() + 4, y);
    painter.drawText(QRect(bar.right() + 7, y - 9, BarLabels - 8, 18),
                     Qt::AlignLeft | Qt::AlignVCenter, text(formatNumber(value, 3)));
  }
}

// Ticks and labels along the two axes of a map, the axis titles and the frame. `upward` says
// whether the vertical coordinate grows upward (film y) or downward (depth).
void drawMapAxes(QPainter& painter, const QRect& plot, double widthCm, double heightCm, bool upward,
                 const QString& xTitle, const QString& yTitle) {
  painter.setPen(Ink);
  painter.drawRect(plot.adjusted(-1, -1, 0, 0));
  for (double x = 0.0; x <= widthCm + 1e-9; x += TickStepCm) {
    const int px = plot.left() + static_cast<int>(std::lround(x / widthCm * plot.width()));
    painter.drawLine(px, plot.bottom() + 1, px, plot.bottom() + 5);
    painter.drawText(QRect(px - 30, plot.bottom() + 6, 60, 18), Qt::AlignCenter,
                     QString::number(x, 'f', 0));
  }
  const double yStep = upward ? TickStepCm : niceStep(heightCm, 4);
  for (double y = 0.0; y <= heightCm + 1e-9; y += yStep) {
    const double fraction = y / heightCm;
    const int py = upward
                       ? plot.bottom() + 1 - static_cast<int>(std::lround(fraction * plot.height()))
                       : plot.top() + static_cast<int>(std::lround(fraction * plot.height()));
    painter.drawLine(plot.left() - 6, py, plot.left() - 2, py);
    painter.drawText(QRect(plot.left() - 44, py - 9, 36, 18), Qt::AlignRight | Qt::AlignVCenter,
                     text(formatNumber(y, 3)));
  }
  painter.drawText(QRect(plot.left(), plot.bottom() + 26, plot.width(), 20), Qt::AlignCenter,
                   xTitle);
  painter.save();
  painter.translate(plot.left() - 62, plot.center().y());
  painter.rotate(-90.0);
  painter.drawText(QRect(-plot.height() / 2, -10, plot.height(), 20), Qt::AlignCenter, yTitle);
  painter.restore();
}

// The labels over the two halves of the field: the lead sheet lies over x >= 20 cm.
void drawHalfLabels(QPainter& painter, const QRect& plot, const QString& open,
                    const QString& lead) {
  const int edge = plot.left() + plot.width() / 2;
  painter.setPen(Ink);
  painter.drawText(QRect(plot.left(), plot.top() - 22, plot.width() / 2, 18), Qt::AlignCenter,
                   open);
  painter.drawText(QRect(edge, plot.top() - 22, plot.width() / 2, 18), Qt::AlignCenter, lead);
  painter.drawLine(edge, plot.top() - 20, edge, plot.top() - 2);
}

// What a map picture shows and how.
struct MapSpec {
  int rows = FilmBins;  // cell rows shown
  bool film = true;     // film: y upward over 40 cm; slice: depth downward from 0
  // The value of cell (ix, iy) of a film map or (ix, iz) of a slice map; NaN: no value.
  std::function<double(int, int)> value;
  // Whether a cell's value is mostly noise; empty when the map has no errors.
  std::function<bool(int, int)> noisy;
  ColourScale scale;
  Palette palette = Palette::Viridis;
  QString quantity;  // what the colours stand for, with the unit
  QString openLabel = QStringLiteral("open");
  QString leadLabel = QStringLiteral("under lead (x \u2265 20 cm)");
  std::vector<std::string> notes;   // footer lines before the run's description
  double phantomThicknessCm = 0.0;  // slice maps: where the phantom ends
};

// The relative error of a mean above the noise limit; cells without signal are not noise.
bool noisyCell(double mean, double error) {
  return mean > 0.0 && error > NoisyRelativeError * mean;
}

// A dot that stands out against `background`: white on dark colours, black on light ones.
QRgb markFor(QRgb background) {
  const int luma = (qRed(background) * 299 + qGreen(background) * 587 + qBlue(background) * 114);
  return luma < 128 * 1000 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
}

QImage drawMap(const MapSpec& mapSpec, const std::string& title, const PictureOptions& options) {
  const MapLayout layout = mapSpec.film ? filmMapLayout() : sliceMapLayout(mapSpec.rows);
  QImage image = blankImage(layout.width, layout.height);
  const bool marking = mapSpec.noisy && options.noisy != NoisyCells::Show;
  for (int plotRow = 1; plotRow <= mapSpec.rows; ++plotRow) {
    // Plot row 1 is the top of the picture: film row iy = 200, slice row iz = 1.
    const int row = mapSpec.film ? FilmBins + 1 - plotRow : plotRow;
    for (int ix = 1; ix <= FilmBins; ++ix) {
      const double v = mapSpec.value(ix, row);
      const bool noisy = marking && mapSpec.noisy(ix, row);
      QRgb rgb;
      if (v != v || (noisy && options.noisy == NoisyCells::Mask)) {
        rgb = NoValue.rgb();
      } else {
        const Rgb c = paletteColour(mapSpec.palette, scalePosition(mapSpec.scale, v));
        rgb = qRgb(c.r, c.g, c.b);
      }
      const int left = layout.plot.left() + (ix - 1) * layout.pixelsPerCell;
      const int top = layout.plot.top() + (plotRow - 1) * layout.pixelsPerCell;
      for (int dy = 0; dy < layout.pixelsPerCell; ++dy) {
        for (int dx = 0; dx < layout.pixelsPerCell; ++dx)
          image.setPixel(left + dx, top + dy, rgb);
      }
      if (noisy && options.noisy == NoisyCells::Mark) {
        const int middle = layout.pixelsPerCell / 2;
        image.setPixel(left + middle, top + middle, markFor(rgb));
      }
    }
  }

  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setFont(pictureFont(FontPixels));
  drawTitle(painter, layout.width, title);
  drawHalfLabels(painter, layout.plot, mapSpec.openLabel, mapSpec.leadLabel);
  std::vector<std::string> notes = mapSpec.notes;
  const double shownCm = mapSpec.rows * CellWidthCm;
  if (!mapSpec.film) {
    // The phantom's bottom, where it falls inside the last bin shown.
    if (mapSpec.phantomThicknessCm > 0.0 && mapSpec.phantomThicknessCm < shownCm - 1e-9) {
      const int y = layout.plot.top() +
                    static_cast<int>(
                        std::lround(mapSpec.phantomThicknessCm / shownCm * layout.plot.height()));
      painter.setPen(QPen(Qt::white, 1, Qt::DashLine));
      painter.drawLine(layout.plot.left(), y, layout.plot.right(), y);
    }
    // A phantom thicker than the scored 20 cm: the map ends where scoring ends, not where the
    // phantom does.
    if (mapSpec.phantomThicknessCm > DepthBins * CellWidthCm + 1e-9) {
      painter.setPen(QPen(QColor(220, 30, 30), 2, Qt::DashLine));
      painter.drawLine(layout.plot.left(), layout.plot.bottom(), layout.plot.right(),
                       layout.plot.bottom());
      const QString label = QStringLiteral("scoring ends at 20 cm; the phantom is %1 cm thick")
                                .arg(text(formatFixed(mapSpec.phantomThicknessCm, 1)));
      const QRect box(layout.plot.right() - 330, layout.plot.bottom() - 22, 326, 18);
      painter.fillRect(box, QColor(255, 255, 255, 210));
      painter.setPen(QColor(180, 20, 20));
      painter.drawText(box, Qt::AlignCenter, label);
      notes.push_back("The slice is scored to 20 cm depth only; the phantom is " +
                      formatFixed(mapSpec.phantomThicknessCm, 1) +
                      " cm thick, and its deeper part is not shown (red dashes).");
    }
  }
  drawMapAxes(painter, layout.plot, PhantomWidthCm, mapSpec.film ? PhantomWidthCm : shownCm,
              mapSpec.film, QStringLiteral("x (cm)"),
              mapSpec.film ? QStringLiteral("y (cm)") : QStringLiteral("depth z (cm)"));
  drawColourBar(painter, layout, mapSpec.scale, mapSpec.palette, mapSpec.quantity);
  painter.end();

  if (marking) {
    notes.push_back(
        options.noisy == NoisyCells::Mark
            ? "Dotted cells: relative standard error above 50 %, noise rather than structure "
              "(--noisy mask greys them out, --noisy show draws them plainly)."
            : "Grey cells: relative standard error above 50 %, masked as noise (--noisy mark "
              "dots them instead).");
  }
  notes.insert(notes.end(), options.footer.begin(), options.footer.end());
  return withFooter(image, notes);
}

// The colour scale of a map of keV per history: 0 to its largest value, or logarithmic.
ColourScale valueScale(const MapSpec& mapSpec, MapScale scale) {
  double maximum = 0.0, minimumPositive = 0.0;
  for (int row = 1; row <= mapSpec.rows; ++row) {
    for (int ix = 1; ix <= FilmBins; ++ix) {
      const double v = mapSpec.value(ix, row);
      if (!(v > 0.0))
        continue;
      maximum = std::max(maximum, v);
      if (minimumPositive == 0.0 || v < minimumPositive)
        minimumPositive = v;
    }
  }
  return scaleFor(maximum, minimumPositive, scale == MapScale::Logarithmic);
}

std::function<bool(int, int)> noisyOf(const CellMap& map) {
  if (!map.hasError())
    return {};
  return [&map](int ix, int row) { return noisyCell(map.meanAt(ix, row), map.errorAt(ix, row)); };
}

QString scaleNote(MapScale scale) {
  return scale == MapScale::Logarithmic ? QStringLiteral(" (log)") : QString();
}

}  // namespace

MapLayout filmMapLayout() {
  return mapLayout(FilmBins, FilmBins);
}

MapLayout sliceMapLayout(int depthRows) {
  return mapLayout(FilmBins, depthRows);
}

QImage drawFilmMap(const CellMap& film, const std::string& title, const PictureOptions& options) {
  MapSpec mapSpec;
  mapSpec.value = [&](int ix, int iy) { return film.meanAt(ix, iy); };
  mapSpec.noisy = noisyOf(film);
  mapSpec.scale = valueScale(mapSpec, options.scale);
  mapSpec.quantity = filmUnit(options.filmUnit) + scaleNote(options.scale);
  return drawMap(mapSpec, title, options);
}

QImage drawRelativeErrorMap(const CellMap& film, const std::string& title,
                            const PictureOptions& options) {
  MapSpec mapSpec;
  mapSpec.value = [&](int ix, int iy) {
    // A cell that only photons of negligible lead weight reached can have an error below the
    // companion file's resolution, i.e. 0: it has no meaningful relative error either.
    const double m = film.meanAt(ix, iy);
    const double e = film.errorAt(ix, iy);
    return m > 0.0 && e > 0.0 ? e / m * 100.0 : NotANumber;
  };
  mapSpec.scale = {false, 0.0, 100.0};
  mapSpec.quantity = QStringLiteral("relative standard error of the cell (%)");
  mapSpec.notes.push_back(
      "Standard error of each cell's mean per history over its mean; grey: no photon reached "
      "the cell, or only photons of negligible weight. Errors fall as 1 / sqrt(histories).");
  return drawMap(mapSpec, title, options);
}

QImage drawScatterFractionMap(const CellMap& primary, const CellMap& scattered,
                              const SummaryFigures& figures, double histories,
                              const std::string& title, const PictureOptions& options) {
  const auto fractionAt = [&primary, &scattered, histories](int ix, int iy) {
    const bool errors = primary.hasError() && scattered.hasError();
    return filmScatterFraction(
        {scattered.meanAt(ix, iy), errors ? scattered.errorAt(ix, iy) : NotANumber},
        {primary.meanAt(ix, iy), errors ? primary.errorAt(ix, iy) : NotANumber}, histories);
  };
  MapSpec mapSpec;
  mapSpec.value = [fractionAt](int ix, int iy) { return fractionAt(ix, iy).value; };
  if (primary.hasError() && scattered.hasError()) {
    mapSpec.noisy = [fractionAt](int ix, int iy) {
      const Estimate f = fractionAt(ix, iy);
      return noisyCell(f.value, f.error);
    };
  }
  mapSpec.scale = {false, 0.0, 1.0};
  mapSpec.quantity = QStringLiteral("scatter fraction S / (P + S) of the cell");
  mapSpec.openLabel = text("open: SPR " + estimateText(figures.scatterToPrimaryFilmOpen));
  mapSpec.leadLabel = text("under lead: SPR " + estimateText(figures.scatterToPrimaryFilmLead));
  mapSpec.notes.push_back(
      "SPR: scattered over primary energy reaching the film over each half of the field (x " +
      cellRangeText(figures.cells.openX) + " and " + cellRangeText(figures.cells.leadX) + ", y " +
      cellRangeText(figures.cells.y) + "); scatter fraction there " +
      estimateText(figures.scatterFractionFilmOpen) + " and " +
      estimateText(figures.scatterFractionFilmLead) + ". Grey: no photon reached the cell.");
  return drawMap(mapSpec, title, options);
}

QImage drawSliceMap(const CellMap& slice, double phantomThicknessCm, const std::string& title,
                    const PictureOptions& options) {
  MapSpec mapSpec;
  mapSpec.rows = shownDepthRows(phantomThicknessCm);
  mapSpec.film = false;
  mapSpec.value = [&](int ix, int iz) { return slice.meanAt(ix, iz); };
  mapSpec.noisy = noisyOf(slice);
  mapSpec.scale = valueScale(mapSpec, options.scale);
  mapSpec.quantity = SliceCellUnit + scaleNote(options.scale);
  mapSpec.phantomThicknessCm = phantomThicknessCm;
  return drawMap(mapSpec, title, options);
}

QImage drawDifferenceMap(const CellMap& difference, const std::string& title,
                         const PictureOptions& options) {
  MapSpec mapSpec;
  mapSpec.value = [&](int ix, int iy) { return difference.meanAt(ix, iy); };
  double largest = 0.0;
  for (double v : difference.mean)
    largest = std::max(largest, std::fabs(v));
  mapSpec.scale = symmetricScaleFor(largest);
  mapSpec.palette = Palette::Diverging;
  mapSpec.quantity = QStringLiteral("A \u2212 B, ") + filmUnit(options.filmUnit);
  return drawMap(mapSpec, title, options);
}

QImage drawSignificanceMap(const CellMap& difference, const std::string& title,
                           const PictureOptions& options) {
  // Four standard errors either way: beyond that a cell differs plainly.
  constexpr double SignificanceRange = 4.0;
  MapSpec mapSpec;
  mapSpec.value = [&](int ix, int iy) {
    const double e = difference.errorAt(ix, iy);
    return e > 0.0 ? difference.meanAt(ix, iy) / e : NotANumber;
  };
  mapSpec.scale = {false, -SignificanceRange, SignificanceRange};
  mapSpec.palette = Palette::Diverging;
  mapSpec.quantity = QStringLiteral("(A \u2212 B) / combined \u03c3 of the cell");
  mapSpec.notes.push_back(
      "Each cell's difference in units of its combined standard error sqrt(sA^2 + sB^2); for "
      "agreeing runs about 68 % of the cells lie within \u00b11 and nearly all within \u00b13. "
      "Grey: no photon reached the cell in either run.");
  return drawMap(mapSpec, title, options);
}

}  // namespace phantomview
