/*
 * Draws the profile pictures of a result into a QImage: the film signal across x, a
 * scatter-fraction panel when the film signal is split into primary and scattered parts, and two
 * depth panels beside the lead edge. drawProfilePanels stacks the panels from the top and finds
 * each panel's value range with panelRange. For each panel it then draws the lead shading, axes,
 * bands, curves and legend, in that order, so later ink lies over earlier ink. Every helper maps
 * centimetres and values to pixels through Panel::at. drawProfiles and drawDifferenceProfiles both
 * call drawProfilePanels; the difference mode allows negative ranges, prefixes the titles with "A
 * − B" and has no SPR box.
 */
#include "profile_images.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <algorithm>
#include <cmath>

#include "result_summary.h"

namespace phantomview {

using namespace picture_parts;

namespace {

// Every profile picture is this wide; its panels share the left margin of the tick labels.
constexpr int ProfileWidth = 1000;
// The tick labels are drawn in an 78-pixel box ending 8 pixels left of the plot, so this margin
// must hold them and their ticks.
constexpr int PanelLeft = 110;
constexpr int PanelRight = 40;
constexpr int PanelGap = 60;  // between the two depth panels

// One line-plot panel over xMin..xMax (cm) and yMin..yMax.
struct Panel {
  QRect plot;
  double xMin, xMax, yMin, yMax;
  // Linear map in both axes, with y turned upside down: yMin lands at plot.bottom() + 1 and yMax
  // at plot.top(). For a plot at top 76 with height 240, bottom() is 315, so yMin maps to 316 and
  // yMax to 76. A zero-width range would divide by zero; panelRange never returns one.
  QPointF at(double x, double y) const {
    return {plot.left() + (x - xMin) / (xMax - xMin) * plot.width(),
            plot.bottom() + 1 - (y - yMin) / (yMax - yMin) * plot.height()};
  }
};

void drawPanelAxes(QPainter& painter, const Panel& panel, double xStep, const QString& xTitle,
                   const QString& yTitle) {
  painter.setPen(Ink);
  painter.drawRect(panel.plot.adjusted(-1, -1, 0, 0));
  // The 1e-9 slack keeps the tick at xMax when repeated adding of xStep overshoots it by rounding.
  // Ticks start at xMin itself, not at a multiple of the step.
  for (double x = panel.xMin; x <= panel.xMax + 1e-9; x += xStep) {
    const QPointF p = panel.at(x, panel.yMin);
    painter.drawLine(QPointF(p.x(), p.y()), QPointF(p.x(), p.y() + 4));
    painter.drawText(QRectF(p.x() - 30, p.y() + 6, 60, 18), Qt::AlignCenter,
                     QString::number(x, 'g', 4));
  }
  // The y ticks are multiples of the step that niceStep gives for the span, so they need not start
  // at yMin.
  const double yStep = niceStep(panel.yMax - panel.yMin, 5);
  // The first tick is the smallest multiple of yStep at or above yMin; the -1e-9 keeps a yMin that
  // is already a multiple from being pushed up one step. The end slack is scaled by the span so
  // that it works for any size of value.
  for (double y = std::ceil(panel.yMin / yStep - 1e-9) * yStep;
       y <= panel.yMax + 1e-9 * (panel.yMax - panel.yMin); y += yStep) {
    // A tick that should be zero but carries rounding dust, such as 1e-17, is labelled and placed
    // as exactly 0.
    const double shown = std::fabs(y) < yStep * 1e-6 ? 0.0 : y;
    const QPointF p = panel.at(panel.xMin, shown);
    painter.drawLine(QPointF(p.x() - 5, p.y()), QPointF(p.x() - 1, p.y()));
    painter.drawText(QRectF(p.x() - 86, p.y() - 9, 78, 18), Qt::AlignRight | Qt::AlignVCenter,
                     text(formatNumber(shown, 3)));
  }
  // The dotted zero line appears only when the range crosses zero, which happens in signed
  // (difference) ranges.
  if (panel.yMin < 0.0 && panel.yMax > 0.0) {
    painter.setPen(QPen(QColor(120, 120, 120), 1, Qt::DotLine));
    painter.drawLine(panel.at(panel.xMin, 0.0), panel.at(panel.xMax, 0.0));
    painter.setPen(Ink);
  }
  // The x title sits 24 pixels below the plot, under the tick labels; the y title sits above the
  // plot's top-left corner, not beside the axis.
  painter.drawText(QRect(panel.plot.left(), panel.plot.bottom() + 24, panel.plot.width(), 18),
                   Qt::AlignCenter, xTitle);
  painter.drawText(QRect(panel.plot.left(), panel.plot.top() - 22, panel.plot.width(), 18),
                   Qt::AlignLeft | Qt::AlignVCenter, yTitle);
}

// x of point i of a profile: the centre of cell i + 1.
double pointCm(std::size_t i) {
  // Profile points are 0-based while cells are 1-based, so point 0 is plotted at the centre of
  // cell 1.
  return cellCentreCm(static_cast<int>(i) + 1);
}

// The shaded band value +- error, broken where a point has no value or no error.
void drawBand(QPainter& painter, const Panel& panel, const Profile& profile, const QColor& fill) {
  // A profile without an error vector gets no band.
  if (!profile.hasError())
    return;
  painter.save();
  // Clipping matters because panelRange looks only at points up to xMax and may force the lower
  // limit to 0. Band parts outside the range would otherwise spill over the axes.
  painter.setClipRect(panel.plot);
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill);
  std::size_t i = 0;
  const std::size_t n = profile.value.size();
  const auto usable = [&](std::size_t k) {
    return std::isfinite(profile.value[k]) && std::isfinite(profile.error[k]);
  };
  // Each pass skips the unusable points, then takes the longest run of usable ones. For the
  // pattern usable, usable, unusable, usable, it draws one polygon over points 0–1 and one over
  // point 3. A one-point run gives a polygon with no width, which shows nothing.
  while (i < n) {
    while (i < n && !usable(i))
      ++i;
    std::size_t end = i;
    while (end < n && usable(end))
      ++end;
    if (end > i) {
      QPolygonF polygon;
      // The outline runs along value + error from left to right, then back along value − error
      // from right to left, so the polygon does not cross itself.
      for (std::size_t k = i; k < end; ++k)
        polygon << panel.at(pointCm(k), profile.value[k] + profile.error[k]);
      // `k-- > i` counts from end − 1 down to i and stops without the unsigned k going below zero
      // when i is 0.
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
  // A non-finite value closes the current subpath; the next finite point starts a new one with
  // moveTo. An isolated finite point between gaps therefore draws nothing.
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
  // Both limits start at 0, so the range always includes zero. Only points whose x is at most xMax
  // count, and a non-finite error counts as 0.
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
  // This happens when every counted value is zero or non-finite; a 0..1 range keeps Panel::at from
  // dividing by zero.
  if (!(high > low))
    return {0.0, 1.0};
  // For unsigned values, negative excursions are dropped from the range and later clipped.
  if (!signedValues)
    low = 0.0;
  // Only the side away from zero gets an 8% margin. For example, a maximum of 50 with an error of
  // 2 gives high 52, room 4.16 and a range of 0..56.16. A signed span of −10..30 gives room 3.2
  // and a range of −13.2..33.2.
  const double room = (high - low) * 0.08;
  return {low < 0.0 ? low - room : 0.0, high > 0.0 ? high + room : 0.0};
}

// A line of legend entries starting at (x, y).
struct LegendEntry {
  QPen pen;
  QString label;
};

// Each entry is a 28-pixel sample line, then its label 6 pixels after it; the next entry starts 22
// pixels after the label. The entries run on along one line with no wrapping.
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
  // All bands are drawn before any curve, so no band veils a curve. The grey total band goes
  // first, under the coloured ones.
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
  // Fills x from the lead edge to the phantom's width over the panel's full height. It is called
  // before the axes and curves so that they lie on top of it.
  painter.fillRect(QRectF(panel.at(LeadEdgeCm, panel.yMax), panel.at(PhantomWidthCm, panel.yMin)),
                   LeadShade);
  if (label) {
    painter.setPen(Ink);
    painter.drawText(QRectF(panel.at(LeadEdgeCm, panel.yMax) + QPointF(6, 4), QSizeF(200, 18)),
                     Qt::AlignLeft, QStringLiteral("under lead (x \u2265 20 cm)"));
  }
}

// The panels of a profile picture; `difference` draws A - B (signed ranges, zero line).
QImage drawProfilePanels(const ViewProfiles& p, const SummaryFigures* figures,
                         double phantomThicknessCm, bool difference, const std::string& title,
                         const PictureOptions& options) {
  // A split film signal also needs filmScattered and scatterFraction; the code dereferences both
  // whenever filmPrimary is set.
  const bool split = p.filmPrimary.has_value();
  const int panelWidth = ProfileWidth - PanelLeft - PanelRight;
  // The panels stack downward from top = 76, each followed by `between` pixels. Split: film
  // 76–315, fraction from 408, depth plots from 692, height 994. Unsplit: depth plots from 430,
  // height 732.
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
  // With panelWidth 850 (1000 − 110 − 40), each depth plot is (850 − 60) / 2 = 395 pixels wide.
  const int depthWidth = (panelWidth - PanelGap) / 2;
  const QRect openPlot(PanelLeft, top, depthWidth, depthHeight);
  const QRect leadPlot(PanelLeft + depthWidth + PanelGap, top, depthWidth, depthHeight);
  // Leaves 72 pixels below the depth plots, which is enough for the tick labels, the axis title
  // and the legend drawn 48 pixels below them.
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
  // When the signal is not split, the call above passes p.film three times; repeating a profile
  // does not change the maximum or the minimum.
  const Panel film{filmPlot, 0.0, PhantomWidthCm, filmLow, filmHigh};
  shadeLeadHalf(painter, film, true);
  drawPanelAxes(painter, film, TickStepCm, QStringLiteral("x (cm)"),
                prefix + text("film signal, mean over y " + cellRangeText(p.filmRows) + " (") +
                    filmUnit(p.filmUnit) + QStringLiteral(")"));
  // With null component pointers, only the total band and the total curve are drawn.
  drawComponents(painter, film, split ? &*p.filmPrimary : nullptr,
                 split ? &*p.filmScattered : nullptr, p.film);
  std::vector<LegendEntry> legend;
  if (split) {
    legend.push_back({QPen(PrimaryColour, 1.8), QStringLiteral("primary")});
    legend.push_back({QPen(ScatterColour, 1.8), QStringLiteral("scattered")});
  }
  legend.push_back({totalPen(), split ? QStringLiteral("total") : QStringLiteral("film signal")});
  // The 8-pixel-wide translucent pen makes the legend sample look like a piece of the shaded band.
  if (p.film.hasError())
    legend.push_back({QPen(QColor(0, 0, 0, 60), 8), sigma});
  drawLegend(painter, filmPlot.left(), filmPlot.bottom() + 48, legend);

  // The scatter fraction across the lead edge.
  if (split) {
    // A plain scatter fraction is drawn on a fixed 0..1 scale; only differences get a fitted
    // signed range.
    const auto [low, high] = difference ? panelRange({&*p.scatterFraction}, PhantomWidthCm, true)
                                        : std::pair<double, double>{0.0, 1.0};
    const Panel fraction{fractionPlot, 0.0, PhantomWidthCm, low, high};
    shadeLeadHalf(painter, fraction, false);
    drawPanelAxes(painter, fraction, TickStepCm, QStringLiteral("x (cm)"),
                  prefix + QStringLiteral("scatter fraction S / (P + S) at the film, same rows"));
    drawBand(painter, fraction, *p.scatterFraction, translucent(FractionColour, 60));
    drawCurve(painter, fraction, p.scatterFraction->value, QPen(FractionColour, 1.8));
    // The SPR box needs figures, which drawDifferenceProfiles passes as nullptr.
    if (figures != nullptr) {
      const QString spr =
          text("SPR over the open half " + estimateText(figures->scatterToPrimaryFilmOpen) +
               ", under the lead " + estimateText(figures->scatterToPrimaryFilmLead));
      // The box is as wide as its text plus 10 pixels. Its near-opaque white fill keeps the text
      // readable over the curves and the lead shading.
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
       "open side, x " + cellRangeText(p.bands.open)},
      {leadPlot, p.primaryLead, p.scatteredLead, p.totalLead,
       "lead side, x " + cellRangeText(p.bands.lead)},
  };
  // Each side gets its own y range, so the two depth panels may have different value scales.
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
  // Whether the σ entry and the note appear depends on the open side's primary profile alone.
  if (p.primaryOpen.hasError())
    depthLegend.push_back({QPen(QColor(0, 0, 0, 60), 8), sigma});
  drawLegend(painter, openPlot.left(), openPlot.bottom() + 48, depthLegend);
  // The painter must end before the image is passed to withFooter, so that every stroke is in the
  // image.
  painter.end();

  std::vector<std::string> notes;
  if (p.primaryOpen.hasError()) {
    notes.push_back(
        "Film bands: exact standard errors of the band means (a photon reaches the film in one "
        "cell at most). Slice bands: cell errors combined as if independent, neglecting the "
        "correlation of the cells one photon deposits in.");
  }
  // The explanation of the bands comes first, then the caller's footer lines in their order.
  notes.insert(notes.end(), options.footer.begin(), options.footer.end());
  return withFooter(image, notes);
}

}  // namespace

QImage drawProfiles(const ViewProfiles& profiles, const SummaryFigures& figures,
                    double phantomThicknessCm, const std::string& title,
                    const PictureOptions& options) {
  return drawProfilePanels(profiles, &figures, phantomThicknessCm, false, title, options);
}

QImage drawDifferenceProfiles(const ViewProfiles& difference, double phantomThicknessCm,
                              const std::string& title, const PictureOptions& options) {
  return drawProfilePanels(difference, nullptr, phantomThicknessCm, true, title, options);
}

}  // namespace phantomview
