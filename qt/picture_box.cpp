/*
 * Whatever is drawn on the box goes into a QImage sized to the inner area, and user units are
 * turned into pixels by the scale given at construction. Each drawing call paints into the image
 * and moves the current point, which DrawLineTo and DrawText start from. Overlays are kept apart
 * in a list and painted over the image on each paint event, so moving, recolouring or hiding them
 * never changes the image. Mouse positions are turned back into units before they reach
 * OnMouseMove.
 */
#include "qt/picture_box.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPen>

namespace fluenview {

namespace {

// 15 twips are one pixel at 96 dots per inch.
constexpr double kTwipsPerPixel = 15.0;
// The sunken border: 30 twips on every side.
constexpr int kBorderPixels = 2;

}  // namespace

// With an outer size of 200×100 pixels the image is 196×96, and a scale of 30 twips per unit gives
// 2 pixels per unit.
PictureBox::PictureBox(QWidget* parent, QSize outerPixels, double twipsPerUnitX,
                       double twipsPerUnitY)
    : QFrame(parent),
      image_(outerPixels - QSize(2 * kBorderPixels, 2 * kBorderPixels), QImage::Format_RGB32),
      pixelsPerUnitX_(twipsPerUnitX / kTwipsPerPixel),
      pixelsPerUnitY_(twipsPerUnitY / kTwipsPerPixel) {
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setLineWidth(kBorderPixels);
  setFixedSize(outerPixels);
  // With tracking on, OnMouseMove fires even while no mouse button is held.
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  image_.fill(Qt::white);
}

QPoint PictureBox::ToPixels(QPointF units) const {
  // Rounds to the nearest pixel: at 2 pixels per unit, 3.3 units fall on 6.6 and so on pixel 7.
  return QPoint(qRound(units.x() * pixelsPerUnitX_), qRound(units.y() * pixelsPerUnitY_));
}

QPointF PictureBox::ToUnits(QPointF innerPixels) const {
  return QPointF(innerPixels.x() / pixelsPerUnitX_, innerPixels.y() / pixelsPerUnitY_);
}

QPen PictureBox::Pen(QColor color) const {
  QPen pen(color, lineWidth_);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  return pen;
}

void PictureBox::Clear() {
  image_.fill(Qt::white);
  current_ = QPointF();
  update();
}

void PictureBox::SetLineWidth(int pixels) {
  lineWidth_ = pixels;
}

void PictureBox::DrawLine(QPointF from, QPointF to, QColor color) {
  QPainter painter(&image_);
  painter.setPen(Pen(color));
  painter.drawLine(ToPixels(from), ToPixels(to));
  // A later DrawLineTo continues from this end.
  current_ = to;
  update();
}

void PictureBox::DrawLineTo(QPointF to, QColor color) {
  DrawLine(current_, to, color);
}

void PictureBox::DrawBox(QPointF from, QPointF to, QColor color) {
  const QPoint a = ToPixels(from);
  const QPoint b = ToPixels(to);
  QPainter painter(&image_);
  painter.setPen(Pen(color));
  // drawPolygon closes the outline, so all four edges take the pen's width and round joins.
  const QPoint corners[] = {a, QPoint(b.x(), a.y()), b, QPoint(a.x(), b.y())};
  painter.drawPolygon(corners, 4);
  current_ = to;
  update();
}

void PictureBox::FillBox(QPointF from, QPointF to, QColor color) {
  // Both corners belong to the filled area.
  QPainter painter(&image_);
  // normalized() accepts any two opposite corners, for example from the lower right to the upper
  // left.
  painter.fillRect(QRect(ToPixels(from), ToPixels(to)).normalized(), color);
  current_ = to;
  update();
}

void PictureBox::SetPixel(QPointF at, QColor color) {
  const QPoint p = ToPixels(at);
  // A point that lies outside the image sets no pixel, yet it still becomes the current point.
  if (image_.rect().contains(p)) {
    image_.setPixelColor(p, color);
  }
  current_ = at;
  update();
}

void PictureBox::SetCurrentPoint(QPointF at) {
  current_ = at;
}

void PictureBox::DrawText(const QString& text) {
  QPainter painter(&image_);
  painter.setFont(font());
  painter.setPen(Qt::black);
  const QPoint at = ToPixels(current_);
  // The bounds reach past the image, so the text never wraps; any part beyond the image is lost,
  // and the current point does not move.
  const QRect bounds(at, QSize(image_.width() + 1, image_.height() + 1));
  painter.drawText(bounds, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text);
  update();
}

int PictureBox::AddOverlay(QPointF from, QPointF to, QColor color, bool visible) {
  overlays_.push_back(Overlay{from, to, color, visible});
  // Overlays are never removed, so this index keeps naming the same overlay.
  return static_cast<int>(overlays_.size()) - 1;
}

void PictureBox::SetOverlayEnds(int overlay, QPointF from, QPointF to) {
  overlays_.at(static_cast<std::size_t>(overlay)).From = from;
  overlays_.at(static_cast<std::size_t>(overlay)).To = to;
  update();
}

void PictureBox::SetOverlayColor(int overlay, QColor color) {
  overlays_.at(static_cast<std::size_t>(overlay)).Color = color;
  update();
}

void PictureBox::SetOverlayVisible(int overlay, bool visible) {
  overlays_.at(static_cast<std::size_t>(overlay)).Visible = visible;
  update();
}

bool PictureBox::OverlayVisible(int overlay) const {
  return overlays_.at(static_cast<std::size_t>(overlay)).Visible;
}

void PictureBox::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  QPainter painter(this);
  const QRect inner = contentsRect();
  painter.setClipRect(inner);
  // Pixel (0,0) of the image and of every overlay lies at the corner of the inner area, inside the
  // border.
  painter.translate(inner.topLeft());
  painter.drawImage(0, 0, image_);
  for (const Overlay& line : overlays_) {
    if (line.Visible) {
      painter.setPen(QPen(line.Color, 1));
      painter.drawLine(ToPixels(line.From), ToPixels(line.To));
    }
  }
}

void PictureBox::mouseMoveEvent(QMouseEvent* event) {
  if (OnMouseMove) {
    // Subtracts the border to get inner pixels: (12, 7) with a 2-pixel border is (10, 5), which at
    // 2 pixels per unit is (5, 2.5) units.
    const QPointF units = ToUnits(event->position() - contentsRect().topLeft());
    OnMouseMove(static_cast<float>(units.x()), static_cast<float>(units.y()));
  }
  QFrame::mouseMoveEvent(event);
}

}  // namespace fluenview
