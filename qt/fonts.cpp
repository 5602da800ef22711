/*
 * Maps the design's font names to installed families, then builds a plain QFont, normal weight and
 * no italic, whose size is fixed in pixels rather than points.
 */
#include "qt/fonts.h"

#include <cmath>

namespace fluenview {

QString SubstituteFamily(const std::string& designName) {
  if (designName == "Times New Roman" || designName == "Century") {
    return QStringLiteral("Liberation Serif");
  }
  if (designName == "ＭＳ Ｐゴシック") {
    return QStringLiteral("IPAPGothic");
  }
  if (designName == "HG丸ｺﾞｼｯｸM-PRO" || designName == "ＭＳ ゴシック") {
    return QStringLiteral("IPAGothic");
  }
  return QString::fromStdString(designName);
}

QFont DesignFont(const editions::Font& font) {
  // Points to pixels at 96 dots per inch: 72 points per inch.
  constexpr double kPixelsPerPoint = 96.0 / 72.0;
  QFont result(SubstituteFamily(font.Name));
  // A 9-point font gives 9 × 96 / 72 = 12 pixels; a 10-point font gives 13.33, which rounds to 13.
  result.setPixelSize(static_cast<int>(std::lround(font.Points * kPixelsPerPoint)));
  result.setWeight(QFont::Normal);
  result.setItalic(false);
  return result;
}

}  // namespace fluenview
