// The widget of each control kind, built from the control's design: the looks of its kind (panel
// labels light cyan and bordered, command buttons light yellow, ...), then what the design gives
// every control (font, colours, tooltip, position and size). Lines are no widgets: they lie over
// their picture box's image (picture_box.h).
#pragma once

#include <QColor>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPoint>
#include <QString>
#include <QWidget>

#include "calculator/editions/edition.h"

namespace fluenview {

// Pixels of a length in twips: 15 twips are one pixel at 96 dots per inch.
int Pixels(int twips);
QColor ToColor(int rgb);  // 0xRRGGBB
void SetPaletteColor(QWidget* widget, QPalette::ColorRole role, const QColor& color);

// A one-line text box. A text the program sets shows from its first character, as a classic
// text box shows it. A box that fits its text shows every text whole: a text wider than the box
// in the design font is drawn in a smaller size of that font, down to the smallest readable
// size, and then in narrower glyphs of that size (the box and its text stay as they are); a text
// still wider shows from its first character, and whole in the box's tooltip.
class TextBox final : public QLineEdit {
 public:
  explicit TextBox(QWidget* parent) : QLineEdit(parent) {}
  void ShowText(const QString& text);
  void SetFitsItsText(bool fits);

  // How far the fitting goes: the smallest font size in pixels, then the narrowest glyphs in
  // per cent of their normal width.
  static constexpr int kSmallestReadablePixels = 8;
  static constexpr int kNarrowestReadableStretch = 50;

 private:
  void FitFont();
  // Whether the text shows whole, without scrolling, in this font.
  bool FitsAt(const QFont& font) const;
  // The width of the line inside the box that holds the text.
  int LineWidth() const;
  bool fitsItsText_ = false;
  QFont designFont_;
  QString designTooltip_;
};

// Sets a label's caption: a label sized to its caption grows from its designed left edge and
// keeps clear of the text boxes of its window; a bordered label centres a caption that fits.
void ShowCaption(QLabel* label, const QString& caption);

// The options of a window take the focus from the Tab key as a classic window system gives it:
// once per container, on the option selected there (on each while none is), whatever the program
// or the user selects later; the arrow keys move among them.
void KeepTabStopsOnSelectedOptions(QWidget* window);

// Builds the widget of a control of any kind but a line, in `container` at `origin` (in the
// container's pixels), with its design caption and tooltip.
QWidget* BuildControlWidget(const editions::ControlLayout& layout, QWidget* container,
                            QPoint origin, const QString& caption, const QString& tooltip);

}  // namespace fluenview
