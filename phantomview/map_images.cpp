#include "map_images.h"

#include <QBuffer>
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
#include "result_summary.h"

namespace phantomview {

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
constexpr double TickStepCm = 5.0;
constexpr int FontPixels = 13;
constexpr int FooterFontPixels = 12;
constexpr int FooterMargin = 10;

// Every profile picture is this wide; its panels share the left margin of the tick labels.
constexpr int ProfileWidth = 1000;
constexpr int PanelLeft = 110;
constexpr int PanelRight = 40;
constexpr int PanelGap = 60;  // between the two depth panels

// A slice cell is 0.2 cm along x and z and spans the slice's 0.5 cm along y.
const QString FilmCellUnit = QStringLiteral("keV per history per 0.2 x 0.2 cm cell");
const QString SliceCellUnit = QStringLiteral("keV per history per 0.2 x 0.2 x 0.5 cm cell");

const QColor Ink(30, 30, 30);
const QColor FooterInk(70, 70, 70);
// Cells without a value (nothing to divide by) and masked noisy cells.
const QColor NoValue(200, 200, 200);
const QColor LeadShade(232, 232, 232);
const QColor PrimaryColour(31, 78, 156);    // blue
const QColor ScatterColour(217, 95, 2);     // orange: apart from blue also for colour-blind readers
const QColor FractionColour(117, 62, 160);  // purple

QString text(const std::string& s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

QColor toQColor(Rgb c) {
  return QColor(c.r, c.g, c.b);
}

QColor translucent(QColor c, int alpha) {
  c.setAlpha(alpha);
  return c;
}

constexpr double NotANumber = std::numeric_limits<double>::quiet_NaN();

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

// A step of 1, 2 or 5 times a power of ten giving about `count` intervals over `span`.
double niceStep(double span, int count) {
  if (!(span > 0.0))
    return 1.0;
  const double raw = span / count;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0}) {
    if (m * power >= raw)
      return m * power;
  }
  return 10.0 * power;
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

void drawTitle(QPainter& painter, int width, const std::string& title) {
  QFont font = pictureFont(FontPixels);
  font.setBold(true);
  painter.save();
  painter.setFont(font);
  painter.setPen(Ink);
  painter.drawText(QRect(0, 6, width, 20), Qt::AlignCenter, text(title));
  painter.restore();
}

QImage blankImage(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

// The picture with the footer lines below it, each wrapped to the picture's width, under a
// thin rule.
QImage withFooter(const QImage& picture, const std::vector<std::string>& lines) {
  if (lines.empty())
    return picture;
  const QFont font = pictureFont(FooterFontPixels);
  const QFontMetrics metrics(font);
  const int textWidth = picture.width() - 2 * FooterMargin;
  std::vector<QRect> boxes;
  int height = FooterMargin;
  for (const std::string& line : lines) {
    const QRect box = metrics.boundingRect(QRect(0, 0, textWidth, 10000),
                                           Qt::TextWordWrap | Qt::AlignLeft, text(line));
    boxes.push_back(QRect(FooterMargin, picture.height() + height, textWidth, box.height()));
    height += box.height() + 2;
  }
  height += FooterMargin;
  QImage image = blankImage(picture.width(), picture.height() + height);
  QPainter painter(&image);
  painter.drawImage(0, 0, picture);
  painter.setPen(QColor(190, 190, 190));
  painter.drawLine(FooterMargin, picture.height() + 3, picture.width() - FooterMargin,
                   picture.height() + 3);
  painter.setFont(font);
  painter.setPen(FooterInk);
  for (std::size_t i = 0; i < lines.size(); ++i)
    painter.drawText(boxes[i], Qt::TextWordWrap | Qt::AlignLeft, text(lines[i]));
  return image;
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

// ---- profiles ----

// One line-plot panel over xMin..xMax (cm) and yMin..yMax.
struct Panel {
  QRect plot;
  double xMin, xMax, yMin, yMax;
  QPointF at(double x, double y) const {
    return {plot.left() + (x - xMin) / (xMax - xMin) * plot.width(),
            plot.bottom() + 1 - (y - yMin) / (yMax - yMin) * plot.height()};
  }
};

void drawPanelAxes(QPainter& painter, const Panel& panel, double xStep, const QString& xTitle,
                   const QString& yTitle) {
  painter.setPen(Ink);
  painter.drawRect(panel.plot.adjusted(-1, -1, 0, 0));
  for (double x = panel.xMin; x <= panel.xMax + 1e-9; x += xStep) {
    const QPointF p = panel.at(x, panel.yMin);
    painter.drawLine(QPointF(p.x(), p.y()), QPointF(p.x(), p.y() + 4));
    painter.drawText(QRectF(p.x() - 30, p.y() + 6, 60, 18), Qt::AlignCenter,
                     QString::number(x, 'g', 4));
  }
  const double yStep = niceStep(panel.yMax - panel.yMin, 5);
  for (double y = std::ceil(panel.yMin / yStep - 1e-9) * yStep;
       y <= panel.yMax + 1e-9 * (panel.yMax - panel.yMin); y += yStep) {
    const double shown = std::fabs(y) < yStep * 1e-6 ? 0.0 : y;
    const QPointF p = panel.at(panel.xMin, shown);
    painter.drawLine(QPointF(p.x() - 5, p.y()), QPointF(p.x() - 1, p.y()));
    painter.drawText(QRectF(p.x() - 86, p.y() - 9, 78, 18), Qt::AlignRight | Qt::AlignVCenter,
                     text(formatNumber(shown, 3)));
  }
  if (panel.yMin < 0.0 && panel.yMax > 0.0) {
    painter.setPen(QPen(QColor(120, 120, 120), 1, Qt::DotLine));
    painter.drawLine(panel.at(panel.xMin, 0.0), panel.at(panel.xMax, 0.0));
    painter.setPen(Ink);
  }
  painter.drawText(QRect(panel.plot.left(), panel.plot.bottom() + 24, panel.plot.width(), 18),
                   Qt::AlignCenter, xTitle);
  painter.drawText(QRect(panel.plot.left(), panel.plot.top() - 22, panel.plot.width(), 18),
                   Qt::AlignLeft | Qt::AlignVCenter, yTitle);
}

// x of point i of a profile: the centre of cell i + 1.
double pointCm(std::size_t i) {
  return cellCentreCm(static_cast<int>(i) + 1);
}

// The shaded band value +- error, broken where a point has no value or no error.
void drawBand(QPainter& painter, const Panel& panel, const Profile& profile, const QColor& fill) {
  if (!profile.hasError())
    return;
  painter.save();
  painter.setClipRect(panel.plot);
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill);
  std::size_t i = 0;
  const std::size_t n = profile.value.size();
  const auto usable = [&](std::size_t k) {
    return std::isfinite(profile.value[k]) && std::isfinite(profile.error[k]);
  };
  while (i < n) {
    while (i < n && !usable(i))
      ++i;
    std::size_t end = i;
    while (end < n && usable(end))
      ++end;
    if (end > i) {
      QPolygonF polygon;
      for (std::size_t k = i; k < end; ++k)
        polygon << panel.at(pointCm(k), profile.value[k] + profile.error[k]);
      for (std::size_t k = end; k-- > i;)
        polygon << panel.at(pointCm(k), profile.value[k] - profile.error[k]);
      painter.drawPolygon(polygon);
    }
    i = end;
  }
  painter.restore();
}

// The curve through the points of a profile, broken where a point has no value.
void drawCurve(QPainter& painter, const Panel& panel, const std::vector<double>& values,
               const QPen& pen) {
  QPainterPath path;
  bool open = false;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (!std::isfinite(values[i])) {
      open = false;
      continue;
    }
    const QPointF p = panel.at(pointCm(i), values[i]);
    if (open) {
      path.lineTo(p);
    } else {
      path.moveTo(p);
      open = true;
    }
  }
  painter.save();
  painter.setClipRect(panel.plot);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(path);
  painter.restore();
}

// The range of the points up to xMax, bands included: from 0 to a little above the highest;
// for signed values (differences) from a little below the lowest when that is below 0.
std::pair<double, double> panelRange(std::initializer_list<const Profile*> profiles, double xMax,
                                     bool signedValues) {
  double low = 0.0, high = 0.0;
  for (const Profile* p : profiles) {
    for (std::size_t i = 0; i < p->value.size() && pointCm(i) <= xMax; ++i) {
      const double e = p->hasError() && std::isfinite(p->error[i]) ? p->error[i] : 0.0;
      if (!std::isfinite(p->value[i]))
        continue;
      high = std::max(high, p->value[i] + e);
      low = std::min(low, p->value[i] - e);
    }
  }
  if (!(high > low))
    return {0.0, 1.0};
  if (!signedValues)
    low = 0.0;
  const double room = (high - low) * 0.08;
  return {low < 0.0 ? low - room : 0.0, high > 0.0 ? high + room : 0.0};
}

// A line of legend entries starting at (x, y).
struct LegendEntry {
  QPen pen;
  QString label;
};

void drawLegend(QPainter& painter, int x, int y, const std::vector<LegendEntry>& entries) {
  const QFontMetrics metrics(painter.font());
  for (const LegendEntry& e : entries) {
    painter.setPen(e.pen);
    painter.drawLine(x, y + 9, x + 28, y + 9);
    painter.setPen(Ink);
    const int width = metrics.horizontalAdvance(e.label);
    painter.drawText(QRect(x + 34, y, width + 4, 18), Qt::AlignLeft | Qt::AlignVCenter, e.label);
    x += 34 + width + 22;
  }
}

QPen totalPen() {
  // Drawn last, thin and dashed, so that a component lying under it still shows between the
  // dashes.
  return QPen(Ink, 1.2, Qt::DashLine);
}

// A triple of curves (primary, scattered, total) with their bands in one panel.
void drawComponents(QPainter& painter, const Panel& panel, const Profile* primary,
                    const Profile* scattered, const Profile& total) {
  drawBand(painter, panel, total, QColor(0, 0, 0, 34));
  if (primary != nullptr)
    drawBand(painter, panel, *primary, translucent(PrimaryColour, 60));
  if (scattered != nullptr)
    drawBand(painter, panel, *scattered, translucent(ScatterColour, 60));
  if (primary != nullptr)
    drawCurve(painter, panel, primary->value, QPen(PrimaryColour, 1.8));
  if (scattered != nullptr)
    drawCurve(painter, panel, scattered->value, QPen(ScatterColour, 1.8));
  drawCurve(painter, panel, total.value, totalPen());
}

void shadeLeadHalf(QPainter& painter, const Panel& panel, bool label) {
  painter.fillRect(QRectF(panel.at(LeadEdgeCm, panel.yMax), panel.at(PhantomWidthCm, panel.yMin)),
                   LeadShade);
  if (label) {
    painter.setPen(Ink);
    painter.drawText(QRectF(panel.at(LeadEdgeCm, panel.yMax) + QPointF(6, 4), QSizeF(200, 18)),
                     Qt::AlignLeft, QStringLiteral("under lead (x \u2265 20 cm)"));
  }
}

std::string rangeCm(const CellRange& range) {
  if (range.Count() == 0)
    return "no cells";
  return formatFixed(CellWidthCm * (range.first - 1), 1) + " to " +
         formatFixed(CellWidthCm * range.last, 1) + " cm";
}

std::string estimateText(const Estimate& e) {
  return formatEstimate(e, 4);
}

// The panels of a profile picture; `difference` draws A - B (signed ranges, zero line).
QImage drawProfilePanels(const ViewProfiles& p, const SummaryFigures* figures,
                         double phantomThicknessCm, bool difference, const std::string& title,
                         const PictureOptions& options) {
  const bool split = p.filmPrimary.has_value();
  const int panelWidth = ProfileWidth - PanelLeft - PanelRight;
  constexpr int filmHeight = 240, fractionHeight = 170, depthHeight = 230;
  constexpr int between = 92;  // axis labels, axis title and legend below a panel
  int top = 76;
  const QRect filmPlot(PanelLeft, top, panelWidth, filmHeight);
  top += filmHeight + between;
  QRect fractionPlot;
  if (split) {
    fractionPlot = QRect(PanelLeft, top, panelWidth, fractionHeight);
    top += fractionHeight + between;
  }
  top += 22;  // the shared title of the depth panels
  const int depthWidth = (panelWidth - PanelGap) / 2;
  const QRect openPlot(PanelLeft, top, depthWidth, depthHeight);
  const QRect leadPlot(PanelLeft + depthWidth + PanelGap, top, depthWidth, depthHeight);
  const int height = top + depthHeight + between - 20;

  QImage image = blankImage(ProfileWidth, height);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setFont(pictureFont(FontPixels));
  drawTitle(painter, ProfileWidth, title);
  const QString prefix = difference ? QStringLiteral("A \u2212 B: ") : QString();
  const QString sigma = difference ? QStringLiteral("shaded: combined \u00b11\u03c3")
                                   : QStringLiteral("shaded: \u00b11\u03c3 (standard error)");

  // The film signal across x.
  const auto [filmLow, filmHigh] =
      panelRange({&p.film, split ? &*p.filmPrimary : &p.film, split ? &*p.filmScattered : &p.film},
                 PhantomWidthCm, difference);
  const Panel film{filmPlot, 0.0, PhantomWidthCm, filmLow, filmHigh};
  shadeLeadHalf(painter, film, true);
  drawPanelAxes(painter, film, TickStepCm, QStringLiteral("x (cm)"),
                prefix + text("film signal, mean over y " + rangeCm(p.filmRows) + " (") +
                    FilmCellUnit + QStringLiteral(")"));
  drawComponents(painter, film, split ? &*p.filmPrimary : nullptr,
                 split ? &*p.filmScattered : nullptr, p.film);
  std::vector<LegendEntry> legend;
  if (split) {
    legend.push_back({QPen(PrimaryColour, 1.8), QStringLiteral("primary")});
    legend.push_back({QPen(ScatterColour, 1.8), QStringLiteral("scattered")});
  }
  legend.push_back({totalPen(), split ? QStringLiteral("total") : QStringLiteral("film signal")});
  if (p.film.hasError())
    legend.push_back({QPen(QColor(0, 0, 0, 60), 8), sigma});
  drawLegend(painter, filmPlot.left(), filmPlot.bottom() + 48, legend);

  // The scatter fraction across the lead edge.
  if (split) {
    const auto [low, high] = difference ? panelRange({&*p.scatterFraction}, PhantomWidthCm, true)
                                        : std::pair<double, double>{0.0, 1.0};
    const Panel fraction{fractionPlot, 0.0, PhantomWidthCm, low, high};
    shadeLeadHalf(painter, fraction, false);
    drawPanelAxes(painter, fraction, TickStepCm, QStringLiteral("x (cm)"),
                  prefix + QStringLiteral("scatter fraction S / (P + S) at the film, same rows"));
    drawBand(painter, fraction, *p.scatterFraction, translucent(FractionColour, 60));
    drawCurve(painter, fraction, p.scatterFraction->value, QPen(FractionColour, 1.8));
    if (figures != nullptr) {
      const QString spr =
          text("SPR over the open half " + estimateText(figures->scatterToPrimaryFilmOpen) +
               ", under the lead " + estimateText(figures->scatterToPrimaryFilmLead));
      const QRect box(fractionPlot.left() + 6, fractionPlot.top() + 4,
                      QFontMetrics(painter.font()).horizontalAdvance(spr) + 10, 18);
      painter.fillRect(box, QColor(255, 255, 255, 220));
      painter.setPen(Ink);
      painter.drawText(box, Qt::AlignCenter, spr);
    }
    std::vector<LegendEntry> fractionLegend = {
        {QPen(FractionColour, 1.8), QStringLiteral("scatter fraction")}};
    if (p.scatterFraction->hasError())
      fractionLegend.push_back({QPen(translucent(FractionColour, 90), 8), sigma});
    drawLegend(painter, fractionPlot.left(), fractionPlot.bottom() + 48, fractionLegend);
  }

  // Depth profiles beside the lead edge, to the phantom's bottom (at most the scored 20 cm).
  const double depthCm = shownDepthRows(phantomThicknessCm) * CellWidthCm;
  const double depthStep = niceStep(depthCm, 5);
  painter.setPen(Ink);
  painter.drawText(QRect(PanelLeft, openPlot.top() - 44, panelWidth, 18),
                   Qt::AlignLeft | Qt::AlignVCenter,
                   prefix +
                       QStringLiteral("slice deposition beside the lead edge, mean over the "
                                      "columns of each band (") +
                       SliceCellUnit + QStringLiteral(")"));
  struct Side {
    QRect plot;
    const Profile &primary, &scattered, &total;
    std::string label;
  };
  const Side sides[] = {
      {openPlot, p.primaryOpen, p.scatteredOpen, p.totalOpen,
       "open side, x " + rangeCm(p.bands.open)},
      {leadPlot, p.primaryLead, p.scatteredLead, p.totalLead,
       "lead side, x " + rangeCm(p.bands.lead)},
  };
  for (const Side& side : sides) {
    const auto [low, high] =
        panelRange({&side.primary, &side.scattered, &side.total}, depthCm, difference);
    const Panel panel{side.plot, 0.0, depthCm, low, high};
    drawPanelAxes(painter, panel, depthStep, QStringLiteral("depth z (cm)"), text(side.label));
    drawComponents(painter, panel, &side.primary, &side.scattered, side.total);
  }
  std::vector<LegendEntry> depthLegend = {{QPen(PrimaryColour, 1.8), QStringLiteral("primary")},
                                          {QPen(ScatterColour, 1.8), QStringLiteral("scattered")},
                                          {totalPen(), QStringLiteral("total")}};
  if (p.primaryOpen.hasError())
    depthLegend.push_back({QPen(QColor(0, 0, 0, 60), 8), sigma});
  drawLegend(painter, openPlot.left(), openPlot.bottom() + 48, depthLegend);
  painter.end();

  std::vector<std::string> notes;
  if (p.primaryOpen.hasError()) {
    notes.push_back(
        "Film bands: exact standard errors of the band means (a photon reaches the film in one "
        "cell at most). Slice bands: cell errors combined as if independent, neglecting the "
        "correlation of the cells one photon deposits in.");
  }
  notes.insert(notes.end(), options.footer.begin(), options.footer.end());
  return withFooter(image, notes);
}

}  // namespace

QFont pictureFont(int pixelSize) {
  QFont font;
  font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("IPAGothic"),
                    QStringLiteral("IPAPGothic")});
  font.setPixelSize(pixelSize);
  return font;
}

MapLayout filmMapLayout() {
  return mapLayout(FilmBins, FilmBins);
}

MapLayout sliceMapLayout(int depthRows) {
  return mapLayout(FilmBins, depthRows);
}

int shownDepthRows(double phantomThicknessCm) {
  // The bin that holds the bottom; a thickness on a bin border needs no bin below it.
  const double bins = std::ceil(phantomThicknessCm / CellWidthCm - 1e-6);
  return static_cast<int>(std::clamp(bins, 1.0, static_cast<double>(DepthBins)));
}

QImage drawFilmMap(const CellMap& film, const std::string& title, const PictureOptions& options) {
  MapSpec mapSpec;
  mapSpec.value = [&](int ix, int iy) { return film.meanAt(ix, iy); };
  mapSpec.noisy = noisyOf(film);
  mapSpec.scale = valueScale(mapSpec, options.scale);
  mapSpec.quantity = FilmCellUnit + scaleNote(options.scale);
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
      rangeCm(figures.cells.openX) + " and " + rangeCm(figures.cells.leadX) + ", y " +
      rangeCm(figures.cells.y) + "); scatter fraction there " +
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

QImage drawProfiles(const ViewProfiles& profiles, const SummaryFigures& figures,
                    double phantomThicknessCm, const std::string& title,
                    const PictureOptions& options) {
  return drawProfilePanels(profiles, &figures, phantomThicknessCm, false, title, options);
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
  mapSpec.quantity = QStringLiteral("A \u2212 B, ") + FilmCellUnit;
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

QImage drawDifferenceProfiles(const ViewProfiles& difference, double phantomThicknessCm,
                              const std::string& title, const PictureOptions& options) {
  return drawProfilePanels(difference, nullptr, phantomThicknessCm, true, title, options);
}

std::string pngBytes(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG"))
    throw std::runtime_error("cannot encode a picture as PNG");
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace phantomview
