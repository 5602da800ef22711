/*
 * Builds the text summary and the receptor-map pictures for a study companion file. regionsText
 * writes a header line, then one line per region, each figure given as value and error.
 * drawReceptorMap sizes square cells from the grid and paints the title. It then colours each cell
 * on a linear viridis scale from 0 to the map's largest value and outlines the in-plane regions.
 * Last it adds a colour bar and labels. Centimetre positions reach the pixel grid through the
 * companion's x0Cm, y0Cm and pixelCm.
 */
#include "study_view.h"

#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <sstream>

#include "colour_map.h"
#include "picture_frame.h"

namespace phantomview {

namespace {

using phantomrun::companion::Estimate;
using phantomrun::companion::Map;
using phantomrun::companion::RegionRecord;
using phantomrun::companion::StudyCompanion;

// The value gets 5 significant digits and the error 2: 1.234567 and 0.0456 print as "1.2346 +-
// 0.046".
std::string withError(const Estimate& e) {
  char text[64];
  std::snprintf(text, sizeof text, "%.5g +- %.2g", e.value, e.error);
  return text;
}

// The plot's size in pixels: the longer side of the grid about 600 pixels, whole pixels per cell.
constexpr int PlotPixels = 600;
// Margin is blank space on each side of the plot; TitleHeight is reserved above it for the title.
constexpr int Margin = 60;
constexpr int BarWidth = 20;
constexpr int TitleHeight = 40;

}  // namespace

std::string regionsText(const StudyCompanion& s, const std::string& fileName) {
  std::ostringstream out;
  out << fileName << ": " << s.historiesSimulated << " histories of " << s.spectrum << "\n";
  // With no regions a single "no regions" line follows the header.
  if (s.regions.empty()) {
    out << "no regions\n";
    return out.str();
  }
  for (const RegionRecord& r : s.regions) {
    out << r.name << " (" << (r.inSlab ? "VOI" : "ROI") << ", " << r.unit << "): total "
        << withError(r.total) << ", primary " << withError(r.primary) << ", scattered "
        << withError(r.scattered) << ", scatter/primary " << withError(r.scatterToPrimary) << "\n";
  }
  return out.str();
}

QImage drawReceptorMap(const StudyCompanion& s, const Map& map, const std::string& title) {
  // Whole pixels per cell, from the larger grid side: a 200 by 150 grid gets 3 px cells (600 by
  // 450). A grid wider than 600 cells gets 1 px cells, so the plot then grows past 600.
  const int cell = std::max(1, PlotPixels / std::max(map.rows, map.columns));
  const int plotWidth = cell * map.columns, plotHeight = cell * map.rows;
  // The extra 80 px to the right hold the colour bar's number labels.
  QImage image(plotWidth + 2 * Margin + BarWidth + 80, plotHeight + TitleHeight + 2 * Margin,
               QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setFont(pictureFont(14));
  painter.setPen(Qt::black);
  painter.drawText(QRect(Margin, 8, image.width() - 2 * Margin, TitleHeight - 8),
                   Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(title));
  const int left = Margin, top = TitleHeight + Margin / 2;
  // Starting at 0 keeps the scale's top at least 0, so a map of only zeros or negatives still gets
  // a valid scale.
  double largest = 0.0;
  for (double v : map.values)
    largest = std::max(largest, v);
  const ColourScale scale = scaleFor(largest, 0.0, false);
  for (int32_t iy = 0; iy < map.rows; ++iy) {
    for (int32_t ix = 0; ix < map.columns; ++ix) {
      const Rgb c = viridis(scalePosition(scale, map.at(iy, ix)));
      // Row iy = 0 is the lowest y: drawn at the bottom.
      painter.fillRect(left + ix * cell, top + (map.rows - 1 - iy) * cell, cell, cell,
                       QColor(c.r, c.g, c.b));
    }
  }
  // The ROIs: a white outline with a black edge, and the name above it.
  const auto toX = [&](double x) { return left + (x - s.x0Cm) / s.pixelCm * cell; };
  // y is flipped: y0Cm falls on the plot's bottom edge. For this reason the box below takes its
  // top corner from y[1].
  const auto toY = [&](double y) { return top + plotHeight - (y - s.y0Cm) / s.pixelCm * cell; };
  painter.setFont(pictureFont(12));
  for (const RegionRecord& r : s.regions) {
    // Regions in the slab (VOIs) lie off the receptor plane, so only ROIs are outlined.
    if (r.inSlab)
      continue;
    const QRectF box(QPointF(toX(r.x[0]), toY(r.y[1])), QPointF(toX(r.x[1]), toY(r.y[0])));
    painter.setBrush(Qt::NoBrush);
    // A 3 px black stroke under a 1 px white one keeps the outline visible on dark and light cells
    // alike.
    painter.setPen(QPen(Qt::black, 3));
    painter.drawRect(box);
    painter.setPen(QPen(Qt::white, 1));
    painter.drawRect(box);
    painter.drawText(box.adjusted(0, -18, 40, 0).topLeft() + QPointF(0, 14),
                     QString::fromStdString(r.name));
  }
  // The colour bar from 0 to the largest value.
  const int barLeft = left + plotWidth + 20;
  for (int p = 0; p < plotHeight; ++p) {
    // The top pixel row gets viridis(1) and the bottom row viridis(0); the max(1, ...) avoids
    // dividing by zero for a one-pixel plot.
    const Rgb c = viridis(1.0 - static_cast<double>(p) / std::max(1, plotHeight - 1));
    painter.fillRect(barLeft, top + p, BarWidth, 1, QColor(c.r, c.g, c.b));
  }
  painter.setPen(Qt::black);
  char text[32];
  std::snprintf(text, sizeof text, "%.3g", largest);
  painter.drawText(barLeft + BarWidth + 4, top + 12, QString(text));
  painter.drawText(barLeft + BarWidth + 4, top + plotHeight, QString("0"));
  // to_string prints pixelCm with six decimals, and four characters are kept: 0.2 shows as "0.20".
  painter.drawText(QRect(left, top + plotHeight + 8, plotWidth, 20), Qt::AlignCenter,
                   QString::fromStdString(s.receptorUnit + " per cell of " +
                                          std::to_string(s.pixelCm).substr(0, 4) +
                                          " cm; x to the right, y upward, axis at 0"));
  painter.end();
  return image;
}

}  // namespace phantomview
