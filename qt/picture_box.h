// A picture box: a drawing surface that keeps what is drawn on it as an image, with a sunken
// border and a user scale (twips per unit across and down), and line objects lying over the
// image without changing it.
#pragma once

#include <functional>
#include <vector>

#include <QColor>
#include <QFrame>
#include <QImage>
#include <QPointF>
#include <QString>

namespace fluenview {

class PictureBox final : public QFrame {
 public:
  // The border is 2 pixels (30 twips) wide on every side; the image fills the inner area.
  PictureBox(QWidget* parent, QSize outerPixels, double twipsPerUnitX, double twipsPerUnitY);

  // Drawing in the picture's own units; the image is kept until Clear.
  void Clear();
  void SetLineWidth(int pixels);
  void DrawLine(QPointF from, QPointF to, QColor color);
  void DrawLineTo(QPointF to, QColor color);
  void DrawBox(QPointF from, QPointF to, QColor color);
  void FillBox(QPointF from, QPointF to, QColor color);
  void SetPixel(QPointF at, QColor color);
  void SetCurrentPoint(QPointF at);
  void DrawText(const QString& text);

  // Line objects over the image, in the picture's units.
  int AddOverlay(QPointF from, QPointF to, QColor color, bool visible);
  void SetOverlayEnds(int overlay, QPointF from, QPointF to);
  void SetOverlayColor(int overlay, QColor color);
  void SetOverlayVisible(int overlay, bool visible);
  bool OverlayVisible(int overlay) const;

  const QImage& Image() const { return image_; }
  // Pixel of the inner area that a point in units falls on, and back.
  QPoint ToPixels(QPointF units) const;
  QPointF ToUnits(QPointF innerPixels) const;
  // Offset of the inner area inside the widget (the border width).
  QPoint InnerOrigin() const { return contentsRect().topLeft(); }

  // Mouse moves over the picture, in its units.
  std::function<void(float x, float y)> OnMouseMove;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  struct Overlay {
    QPointF From;
    QPointF To;
    QColor Color;
    bool Visible = false;
  };

  QPen Pen(QColor color) const;

  QImage image_;
  double pixelsPerUnitX_;
  double pixelsPerUnitY_;
  int lineWidth_ = 1;
  QPointF current_;
  std::vector<Overlay> overlays_;
};

}  // namespace fluenview
