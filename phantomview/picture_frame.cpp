/*
 * Shared drawing helpers for the map and profile pictures: UTF-8 text conversion, tick steps, the
 * bold title, white RGB32 canvases, a wrapped footer under a picture, the depth rows a slice map
 * shows, and PNG encoding. A picture is painted on a blankImage first; withFooter then copies it
 * onto a taller canvas and writes the footer lines below it.
 */
#include "picture_frame.h"

#include <QBuffer>
#include <QFontMetrics>
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "number_text.h"

namespace phantomview {

namespace picture_parts {

namespace {

constexpr int FooterFontPixels = 12;
constexpr int FooterMargin = 10;

}  // namespace

QString text(const std::string& s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

QColor translucent(QColor c, int alpha) {
  c.setAlpha(alpha);
  return c;
}

// A step of 1, 2 or 5 times a power of ten giving about `count` intervals over `span`.
double niceStep(double span, int count) {
  // A zero, negative or NaN span gives a step of 1, so tick loops still advance.
  if (!(span > 0.0))
    return 1.0;
  const double raw = span / count;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  // Example: span 0.9 over 4 intervals gives raw 0.225 and power 0.1; 0.1 and 0.2 fall short, so
  // 0.5 is returned.
  for (double m : {1.0, 2.0, 5.0}) {
    if (m * power >= raw)
      return m * power;
  }
  // Reached when the raw step lies above 5 times its decade, e.g. raw 7 returns 10.
  return 10.0 * power;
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

QImage withFooter(const QImage& picture, const std::vector<std::string>& lines) {
  // With no lines the picture comes back unchanged, without the rule.
  if (lines.empty())
    return picture;
  const QFont font = pictureFont(FooterFontPixels);
  const QFontMetrics metrics(font);
  const int textWidth = picture.width() - 2 * FooterMargin;
  std::vector<QRect> boxes;
  int height = FooterMargin;
  for (const std::string& line : lines) {
    // The tall box lets word wrap set each line's height; lines are stacked below the picture with
    // 2 px between them.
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

std::string estimateText(const Estimate& e) {
  return formatEstimate(e, 4);
}

}  // namespace picture_parts

QFont pictureFont(int pixelSize) {
  QFont font;
  font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("IPAGothic"),
                    QStringLiteral("IPAPGothic")});
  font.setPixelSize(pixelSize);
  return font;
}

int shownDepthRows(double phantomThicknessCm) {
  // The bin that holds the bottom; a thickness on a bin border needs no bin below it.
  const double bins = std::ceil(phantomThicknessCm / CellWidthCm - 1e-6);
  return static_cast<int>(std::clamp(bins, 1.0, static_cast<double>(DepthBins)));
}

std::string pngBytes(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // A failed encoding throws rather than returning empty bytes.
  if (!image.save(&buffer, "PNG"))
    throw std::runtime_error("cannot encode a picture as PNG");
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace phantomview
