/*
 * Draws a phantomrun result as raster pictures with Qt and encodes them as PNG. Both map kinds
 * share the layout from mapLayout: a plot of three pixels per cell, a colour bar to its right and
 * fixed margins. paintCells scans the cell values twice, first to choose the colour scale and then
 * to set pixels, and returns that scale so the colour bar matches the cells. The map functions
 * paint cells before opening a QPainter, so titles, labels, axes and the bar lie on top.
 * drawProfiles builds two line-plot Panels whose at() turns centimetres and values into pixel
 * positions.
 */
#include "map_images.h"

#include <QBuffer>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <vector>

#include "colour_map.h"
#include "result_summary.h"

namespace phantomview {

namespace {

// Three pixels per 0.2 cm cell: the 40 cm film map becomes 600 pixels wide, large enough to see
// single cells and small enough for a README page.
constexpr int PixelsPerCell = 3;
constexpr int MarginLeft = 80;    // room for the y tick labels and the axis title
constexpr int MarginTop = 56;     // title and the open / lead labels above the plot
constexpr int MarginBottom = 56;  // x tick labels and the axis title
// Space between the plot's right edge and the colour bar.
constexpr int BarGap = 28;
constexpr int BarWidth = 22;
constexpr int BarLabels = 120;  // tick labels and unit of the colour bar
// On a 40 cm axis this gives nine ticks: 0, 5, … 40.
constexpr double TickStepCm = 5.0;
constexpr int FontPixels = 13;

// Used for text, frames, ticks and the total curves.
const QColor Ink(30, 30, 30);

QFont labelFont() {
  QFont font(QStringLiteral("Liberation Sans"));
  font.setPixelSize(FontPixels);
  return font;
}

QString text(const std::string& s) {
  return QString::fromStdString(s);
}

// For 200 × 200 cells the plot is 600 × 600 at (80, 56); its right() is 679, so the bar starts at
// 708 and ends at 729, giving a width of 730 + 120 = 850 and a height of 655 + 1 + 56 = 712.
MapLayout mapLayout(int columns, int rows) {
  MapLayout layout;
  layout.pixelsPerCell = PixelsPerCell;
  layout.plot = QRect(MarginLeft, MarginTop, columns * PixelsPerCell, rows * PixelsPerCell);
  layout.colourBar =
      QRect(layout.plot.right() + 1 + BarGap, layout.plot.top(), BarWidth, layout.plot.height());
  // QRect::right() is left + width − 1, hence the + 1 before each margin.
  layout.width = layout.colourBar.right() + 1 + BarLabels;
  layout.height = layout.plot.bottom() + 1 + MarginBottom;
  return layout;
}

QColor toQColor(Rgb c) {
  return QColor(c.r, c.g, c.b);
}

// A step of 1, 2 or 5 times a power of ten giving about `count` intervals over `span`.
double niceStep(double span, int count) {
  // A zero, negative or NaN span falls back to a step of 1.
  if (!(span > 0.0))
    return 1.0;
  const double raw = span / count;
  // For span 0.83 and count 4: raw is 0.2075 and power 0.1; 0.1 and 0.2 are too small, so 0.5 is
  // returned.
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0}) {
    if (m * power >= raw)
      return m * power;
  }
  // Reached when raw exceeds five times the power: span 37 with count 4 gives raw 9.25, so the
  // step is 10.
  return 10.0 * power;
}

// Tick values of a colour scale: round steps on a linear scale, the decades on a logarithmic
// one.
std::vector<double> scaleTicks(const ColourScale& scale) {
  std::vector<double> ticks;
  if (scale.logarithmic) {
    // The 1e-9 slack keeps exact decades at the ends despite rounding in log10; low 0.003 and high
    // 2 give 0.01, 0.1 and 1.
    for (double e = std::ceil(std::log10(scale.low) - 1e-9);
         e <= std::floor(std::log10(scale.high) + 1e-9); e += 1.0)
      ticks.push_back(std::pow(10.0, e));
  } else {
    // Ticks are the multiples of the step from the first one at or above low up to high; low 0 and
    // high 37 give a step of 10 and ticks 0, 10, 20, 30.
    const double step = niceStep(scale.high - scale.low, 4);
    for (int k = static_cast<int>(std::ceil(scale.low / step - 1e-9));
         k * step <= scale.high * (1 + 1e-9); ++k)
      ticks.push_back(k * step);
  }
  return ticks;
}

void drawColourBar(QPainter& painter, const MapLayout& layout, const ColourScale& scale,
                   const QString& unit) {
  const QRect& bar = layout.colourBar;
  for (int row = 0; row < bar.height(); ++row) {
    // Each row samples its centre, so row 0 of 600 takes t = 1 − 0.5 / 600, just below the top of
    // the scale.
    const double t = 1.0 - (row + 0.5) / bar.height();  // top of the bar is the top of the scale
    painter.setPen(toQColor(viridis(t)));
    painter.drawLine(bar.left(), bar.top() + row, bar.right(), bar.top() + row);
  }
  painter.setPen(Ink);
  // Shrunk by one pixel because a one-pixel outline spans width + 1 pixels; the frame then covers
  // exactly the bar's pixels.
  painter.drawRect(bar.adjusted(0, 0, -1, -1));
  painter.drawText(QRect(bar.left() - 10, bar.top() - 22, BarLabels + 20, 18),
                   Qt::AlignLeft | Qt::AlignVCenter, unit);
  for (double value : scaleTicks(scale)) {
    // Scale position 0 lands on the bar's bottom row and 1 on its top row; with a height of 600,
    // position 0.5 gives lround(299.5) = 300 rows above the bottom.
    const int y = bar.bottom() -
                  static_cast<int>(std::lround(scalePosition(scale, value) * (bar.height() - 1)));
    painter.drawLine(bar.right() + 1, y, bar.right() + 4, y);
    painter.drawText(QRect(bar.right() + 7, y - 9, BarLabels - 8, 18),
                     Qt::AlignLeft | Qt::AlignVCenter, text(formatNumber(value, 3)));
  }
}

// Ticks and labels every 5 cm along the two axes of a map, the axis titles and the frame.
// `upward` says whether the vertical coordinate grows upward (film y) or downward (depth).
void drawMapAxes(QPainter& painter, const QRect& plot, double widthCm, double heightCm, bool upward,
                 const QString& xTitle, const QString& yTitle) {
  painter.setPen(Ink);
  // The frame lies one pixel outside the cells on every side, so no cell is overdrawn.
  painter.drawRect(plot.adjusted(-1, -1, 0, 0));
  for (double x = 0.0; x <= widthCm + 1e-9; x += TickStepCm) {
    // With 40 cm over 600 pixels, the 20 cm tick falls 300 pixels right of the plot's left edge.
    const int px = plot.left() + static_cast<int>(std::lround(x / widthCm * plot.width()));
    painter.drawLine(px, plot.bottom() + 1, px, plot.bottom() + 5);
    painter.drawText(QRect(px - 30, plot.bottom() + 6, 60, 18), Qt::AlignCenter,
                     QString::number(x, 'f', 0));
  }
  for (double y = 0.0; y <= heightCm + 1e-9; y += TickStepCm) {
    const double fraction = y / heightCm;
    // Film y grows upward, so 0 sits below the bottom row; depth grows downward from the top edge.
    const int py = upward
                       ? plot.bottom() + 1 - static_cast<int>(std::lround(fraction * plot.height()))
                       : plot.top() + static_cast<int>(std::lround(fraction * plot.height()));
    painter.drawLine(plot.left() - 6, py, plot.left() - 2, py);
    painter.drawText(QRect(plot.left() - 44, py - 9, 36, 18), Qt::AlignRight | Qt::AlignVCenter,
                     QString::number(y, 'f', 0));
  }
  painter.drawText(QRect(plot.left(), plot.bottom() + 26, plot.width(), 20), Qt::AlignCenter,
                   xTitle);
  painter.save();
  // The y title is turned a quarter turn to read bottom to top, 62 pixels left of the plot, inside
  // the 80-pixel margin.
  painter.translate(plot.left() - 62, plot.center().y());
  painter.rotate(-90.0);
  painter.drawText(QRect(-plot.height() / 2, -10, plot.height(), 20), Qt::AlignCenter, yTitle);
  painter.restore();
}

// The labels over the two halves of the field: the lead sheet lies over x >= 20 cm.
void drawHalfLabels(QPainter& painter, const QRect& plot) {
  // The divider and the two labels split the plot at half its width.
  const int edge = plot.left() + plot.width() / 2;
  painter.setPen(Ink);
  painter.drawText(QRect(plot.left(), plot.top() - 22, plot.width() / 2, 18), Qt::AlignCenter,
                   QStringLiteral("open"));
  painter.drawText(QRect(edge, plot.top() - 22, plot.width() / 2, 18), Qt::AlignCenter,
                   QStringLiteral("under lead (x \u2265 20 cm)"));
  painter.drawLine(edge, plot.top() - 20, edge, plot.top() - 2);
}

void drawTitle(QPainter& painter, int width, const std::string& title) {
  QFont font = labelFont();
  font.setBold(true);
  painter.save();
  painter.setFont(font);
  painter.setPen(Ink);
  painter.drawText(QRect(0, 6, width, 20), Qt::AlignCenter, text(title));
  painter.restore();
}

// Fills the plot with one square per cell; cellValue(column, row) with row 1 at the top.
ColourScale paintCells(QImage& image, const MapLayout& layout, int columns, int rows,
                       const std::function<double(int, int)>& cellValue, MapScale scale) {
  // The first pass finds the maximum and the smallest positive value, giving a log scale a
  // positive floor; with no positive cell both stay 0.
  double maximum = 0.0;
  double minimumPositive = 0.0;
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= columns; ++column) {
      // cellValue is called once in each pass, so the two calls must return the same value.
      const double v = cellValue(column, row);
      maximum = std::max(maximum, v);
      if (v > 0.0 && (minimumPositive == 0.0 || v < minimumPositive))
        minimumPositive = v;
    }
  }
  const ColourScale colourScale =
      scaleFor(maximum, minimumPositive, scale == MapScale::Logarithmic);
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= columns; ++column) {
      const Rgb c = viridis(scalePosition(colourScale, cellValue(column, row)));
      const QRgb rgb = qRgb(c.r, c.g, c.b);
      // Cell (1, 1) fills the pixelsPerCell square at the plot's top-left corner; each further
      // column or row shifts it by pixelsPerCell.
      const int left = layout.plot.left() + (column - 1) * layout.pixelsPerCell;
      const int top = layout.plot.top() + (row - 1) * layout.pixelsPerCell;
      for (int dy = 0; dy < layout.pixelsPerCell; ++dy) {
        for (int dx = 0; dx < layout.pixelsPerCell; ++dx)
          image.setPixel(left + dx, top + dy, rgb);
      }
    }
  }
  return colourScale;
}

QImage blankImage(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

// One line-plot panel: axes from 0 to xMax (cm) and 0 to yMax, ticks, titles.
struct Panel {
  // at() maps x from 0..xMax onto the plot's width and y from 0..yMax from bottom + 1 up to the
  // top; both maxima must be non-zero.
  QRect plot;
  double xMax, yMax;
  QPointF at(double x, double y) const {
    return {plot.left() + x / xMax * plot.width(), plot.bottom() + 1 - y / yMax * plot.height()};
  }
};

void drawPanelAxes(QPainter& painter, const Panel& panel, double xStep, const QString& xTitle,
                   const QString& yTitle) {
  painter.setPen(Ink);
  painter.drawRect(panel.plot.adjusted(-1, -1, 0, 0));
  // The slack keeps the last tick when xMax is a multiple of the step.
  for (double x = 0.0; x <= panel.xMax + 1e-9; x += xStep) {
    const QPointF p = panel.at(x, 0.0);
    painter.drawLine(QPointF(p.x(), p.y()), QPointF(p.x(), p.y() + 4));
    painter.drawText(QRectF(p.x() - 30, p.y() + 6, 60, 18), Qt::AlignCenter,
                     QString::number(x, 'g', 4));
  }
  // About five round intervals up to yMax, with the same slack at the top.
  const double yStep = niceStep(panel.yMax, 5);
  for (double y = 0.0; y <= panel.yMax * (1 + 1e-9); y += yStep) {
    const QPointF p = panel.at(0.0, y);
    painter.drawLine(QPointF(p.x() - 5, p.y()), QPointF(p.x() - 1, p.y()));
    painter.drawText(QRectF(p.x() - 86, p.y() - 9, 78, 18), Qt::AlignRight | Qt::AlignVCenter,
                     text(formatNumber(y, 3)));
  }
  painter.drawText(QRect(panel.plot.left(), panel.plot.bottom() + 26, panel.plot.width(), 20),
                   Qt::AlignCenter, xTitle);
  painter.drawText(QRect(panel.plot.left(), panel.plot.top() - 22, panel.plot.width(), 18),
                   Qt::AlignLeft | Qt::AlignVCenter, yTitle);
}

void drawCurve(QPainter& painter, const Panel& panel, const std::vector<double>& values,
               const QPen& pen) {
  QPainterPath path;
  for (std::size_t i = 0; i < values.size(); ++i) {
    // Value i is placed at the centre of cell i + 1, since cellCentreCm takes one-based cell
    // numbers.
    const QPointF p = panel.at(cellCentreCm(static_cast<int>(i) + 1), values[i]);
    if (i == 0)
      path.moveTo(p);
    else
      path.lineTo(p);
  }
  painter.save();
  // Parts of a curve beyond xMax or above yMax are cut at the frame instead of spilling into the
  // margins.
  painter.setClipRect(panel.plot);
  painter.setPen(pen);
  painter.drawPath(path);
  painter.restore();
}

// Starts at 0, so empty curves or curves with no positive value give 0.
double largest(std::initializer_list<const std::vector<double>*> curves) {
  double m = 0.0;
  for (const auto* curve : curves) {
    for (double v : *curve)
      m = std::max(m, v);
  }
  return m;
}

// Room above the highest point of a curve, and a range for a panel without any signal.
double panelTop(double maximum) {
  // A maximum of 4.0 gives a top of 4.4; 0 gives 1, so Panel::at never divides by zero.
  return maximum > 0.0 ? maximum * 1.1 : 1.0;
}

}  // namespace

// The film map is square; the slice map below keeps its width and takes DepthBins rows.
MapLayout filmMapLayout() {
  return mapLayout(FilmBins, FilmBins);
}
MapLayout sliceMapLayout() {
  return mapLayout(FilmBins, DepthBins);
}

// Plot row r shows film row FilmBins + 1 − r, so film y grows upward, matching the axes drawn with
// upward = true.
QImage drawFilmMap(const ResultData& data, const std::string& title) {
  const MapLayout layout = filmMapLayout();
  QImage image = blankImage(layout.width, layout.height);
  // Plot row 1 is the top of the picture, the film row iy = 200 (y 39.8..40 cm).
  const ColourScale scale = paintCells(
      image, layout, FilmBins, FilmBins,
      [&](int ix, int row) { return data.filmAt(ix, FilmBins + 1 - row) / data.histories; },
      MapScale::Linear);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setFont(labelFont());
  drawTitle(painter, layout.width, title);
  drawHalfLabels(painter, layout.plot);
  drawMapAxes(painter, layout.plot, PhantomWidthCm, PhantomWidthCm, true, QStringLiteral("x (cm)"),
              QStringLiteral("y (cm)"));
  drawColourBar(painter, layout, scale, QStringLiteral("keV per history"));
  return image;
}

QImage drawSliceMap(const ResultData& data, int kind, MapScale scale, const std::string& title) {
  const MapLayout layout = sliceMapLayout();
  QImage image = blankImage(layout.width, layout.height);
  // Plot rows are depth indices, so depth grows downward from the top edge.
  const ColourScale colourScale = paintCells(
      image, layout, FilmBins, DepthBins,
      [&](int ix, int iz) { return data.sliceAt(kind, ix, iz) / data.histories; }, scale);
  QPainter painter(&image);
  painter.setFont(labelFont());
  drawTitle(painter, layout.width, title);
  drawHalfLabels(painter, layout.plot);
  const double depthCm = DepthBins * CellWidthCm;
  // The film plane, where the phantom ends, when it lies inside the map.
  if (data.phantomThicknessCm > 0.0 && data.phantomThicknessCm < depthCm) {
    // The dashed line lies in proportion to the map depth: a 10 cm phantom on a 20 cm deep map is
    // marked halfway down.
    const int y =
        layout.plot.top() +
        static_cast<int>(std::lround(data.phantomThicknessCm / depthCm * layout.plot.height()));
    painter.setPen(QPen(Qt::white, 1, Qt::DashLine));
    painter.drawLine(layout.plot.left(), y, layout.plot.right(), y);
  }
  drawMapAxes(painter, layout.plot, PhantomWidthCm, depthCm, false, QStringLiteral("x (cm)"),
              QStringLiteral("depth z (cm)"));
  drawColourBar(painter, layout, colourScale,
                scale == MapScale::Logarithmic ? QStringLiteral("keV per history (log)")
                                               : QStringLiteral("keV per history"));
  return image;
}

QImage drawProfiles(const ResultData& data, const std::string& title) {
  // A fixed canvas holding two 740 × 290 panels, at y 70 and y 470.
  constexpr int width = 900;
  constexpr int height = 840;
  QImage image = blankImage(width, height);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setFont(labelFont());
  drawTitle(painter, width, title);

  // Top panel: film signal across x through the field centre, the lead half shaded.
  const std::vector<double> across = filmProfileAcrossX(data);
  const Panel film{QRect(110, 70, 740, 290), PhantomWidthCm, panelTop(largest({&across}))};
  // The lead half is shaded from LeadEdgeCm to the right edge before the axes and curve, so both
  // stay visible over it.
  painter.fillRect(QRectF(film.at(LeadEdgeCm, film.yMax), film.at(PhantomWidthCm, 0.0)),
                   QColor(232, 232, 232));
  painter.drawText(QRectF(film.at(LeadEdgeCm, film.yMax) + QPointF(6, 4), QSizeF(200, 18)),
                   Qt::AlignLeft, QStringLiteral("under lead (x \u2265 20 cm)"));
  drawPanelAxes(painter, film, TickStepCm, QStringLiteral("x (cm)"),
                QStringLiteral("film signal through y = 20 cm (keV per history per cell)"));
  drawCurve(painter, film, across, QPen(Ink, 1.5));

  // Bottom panel: depth profiles beside the central axis, to the phantom's thickness.
  const DepthProfiles p = centralDepthProfiles(data);
  // The depth axis runs to the phantom thickness rounded up to whole centimetres, at least 1 cm
  // and at most the map depth: 12.3 cm gives 13.
  const double depthCm =
      std::clamp(std::ceil(data.phantomThicknessCm), 1.0, DepthBins * CellWidthCm);
  // The height comes from the two total curves only; any other curve reaching above it is clipped
  // by drawCurve.
  const Panel depth{QRect(110, 470, 740, 290), depthCm,
                    panelTop(largest({&p.totalOpen, &p.totalLead}))};
  drawPanelAxes(painter, depth, niceStep(depthCm, 8), QStringLiteral("depth z (cm)"),
                QStringLiteral("slice deposition beside the central axis (keV per history per "
                               "cell)"));
  const QColor primary(31, 78, 156);   // blue
  const QColor scattered(217, 95, 2);  // orange: apart from blue also for colour-blind readers
  struct Curve {
    const std::vector<double>* values;
    QColor colour;
    Qt::PenStyle style;
    const char* label;
  };
  // A band of cells first..last covers (first − 1) × CellWidthCm to last × CellWidthCm; with 0.2
  // cm cells, cells 96..100 cover 19 to 20 cm.
  const std::string openBand = "x " + formatNumber(CellWidthCm * (p.openBand.first - 1), 3) + "-" +
                               formatNumber(CellWidthCm * p.openBand.last, 3) + " cm";
  const std::string leadBand = "x " + formatNumber(CellWidthCm * (p.leadBand.first - 1), 3) + "-" +
                               formatNumber(CellWidthCm * p.leadBand.last, 3) + " cm";
  const Curve curves[] = {
      {&p.primaryOpen, primary, Qt::SolidLine, "primary"},
      {&p.scatteredOpen, scattered, Qt::SolidLine, "scattered"},
      {&p.totalOpen, Ink, Qt::SolidLine, "total"},
      {&p.primaryLead, primary, Qt::DashLine, "primary"},
      {&p.scatteredLead, scattered, Qt::DashLine, "scattered"},
      {&p.totalLead, Ink, Qt::DashLine, "total"},
  };
  // Legend rows, 18 pixels apart, start 8 pixels below the panel top in a column 250 pixels from
  // its right edge.
  int legendY = depth.plot.top() + 8;
  for (std::size_t i = 0; i < std::size(curves); ++i) {
    const Curve& c = curves[i];
    drawCurve(painter, depth, *c.values, QPen(c.colour, 1.5, c.style));
    const int x = depth.plot.right() - 250;
    painter.setPen(QPen(c.colour, 1.5, c.style));
    painter.drawLine(x, legendY + 9, x + 30, legendY + 9);
    painter.setPen(Ink);
    // The first three curves are the open side and the last three the lead side, so the order of
    // curves[] decides the labels.
    const std::string label = std::string(c.label) + (i < 3 ? ", open side (" + openBand + ")"
                                                            : ", lead side (" + leadBand + ")");
    painter.drawText(QRect(x + 36, legendY, 220, 18), Qt::AlignLeft | Qt::AlignVCenter,
                     text(label));
    legendY += 18;
  }
  return image;
}

std::string pngBytes(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // Encoding happens in memory; a failure throws, and main reports it as an error.
  if (!image.save(&buffer, "PNG"))
    throw std::runtime_error("cannot encode a picture as PNG");
  // The explicit size copies every byte, zero bytes included.
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace phantomview
