#include "qt/control_widgets.h"

#include <algorithm>
#include <cmath>

#include <QCheckBox>
#include <QGroupBox>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionFrame>

#include "qt/fonts.h"
#include "qt/picture_box.h"

namespace fluenview {

namespace {

using editions::ControlKind;
using editions::ControlLayout;

// Light cyan of the panels and of the controls standing on them, light yellow of the buttons.
const QColor kLightCyan(0xC0, 0xFF, 0xFF);
const QColor kButtonFace(0xFF, 0xFF, 0xC0);

// Caption labels follow their caption's extent; the flag marks them.
constexpr const char* kSizedToCaption = "fluenviewSizedToCaption";
// The designed left edge of a caption label, from which a new caption grows.
constexpr const char* kDesignLeft = "fluenviewDesignLeft";
// Bordered labels centre their text; the flag marks them.
constexpr const char* kCentredInBox = "fluenviewCentredInBox";

// A bordered label centres a text that fits; a wider one starts at the left edge, so that its
// first characters show instead of both ends being cut.
void AlignInBox(QLabel* label) {
  const bool fits =
      label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width();
  label->setAlignment(fits ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
}

// The whole of a caption label that grew past its design width shows: when it would run under a
// text box of its window (which lies above it, as the readout box lies above the quantity
// caption of the graph), it moves left to end just before the box.
void KeepClearOfTextBoxes(QLabel* label) {
  QWidget* window = label->window();
  constexpr int kGap = 3;  // pixels between the caption and the box
  for (QLineEdit* box : window->findChildren<QLineEdit*>()) {
    if (!box->isVisibleTo(window)) {
      continue;
    }
    const QRect onWindow(label->mapTo(window, QPoint(0, 0)), label->size());
    const QRect boxOnWindow(box->mapTo(window, QPoint(0, 0)), box->size());
    if (onWindow.intersects(boxOnWindow) && boxOnWindow.left() > onWindow.left()) {
      label->move(label->x() - (onWindow.right() + 1 + kGap - boxOnWindow.left()), label->y());
    }
  }
}

// A frame as designed: its own background, an etched border and the caption on the border's
// top line. Qt's styles tint a group box's inside, which would set the options standing on it
// apart from the frame.
class FrameBox final : public QGroupBox {
 public:
  FrameBox(const QString& title, QWidget* parent) : QGroupBox(title, parent) {}

 protected:
  void paintEvent(QPaintEvent* /*event*/) override {
    QPainter painter(this);
    const QColor background = palette().color(QPalette::Window);
    painter.fillRect(rect(), background);
    const QFontMetrics metrics(font());
    const int borderTop = title().isEmpty() ? 0 : metrics.height() / 2;
    const QRect border = rect().adjusted(0, borderTop, -2, -2);
    painter.setPen(QColor(128, 128, 128));
    painter.drawRect(border);
    painter.setPen(Qt::white);
    painter.drawRect(border.translated(1, 1));
    if (!title().isEmpty()) {
      // The caption starts 8 pixels in, on a strip of the frame's background.
      const QRect caption(8, 0, metrics.horizontalAdvance(title()) + 4, metrics.height());
      painter.fillRect(caption, background);
      painter.setPen(palette().color(QPalette::WindowText));
      painter.drawText(caption, Qt::AlignCenter, title());
    }
  }
};

// The widgets of the kinds, in their kind's looks.

QWidget* PanelLabel(QWidget* container) {
  auto* label = new QLabel(container);
  label->setFrameStyle(QFrame::Box | QFrame::Plain);
  label->setAutoFillBackground(true);
  SetPaletteColor(label, QPalette::Window, kLightCyan);
  return label;
}

// Caption labels size themselves to their caption, fixed labels keep their design size, both
// transparent; box labels are bordered and centre their caption.
QWidget* TextLabel(ControlKind kind, const QString& caption, int designLeft, QWidget* container) {
  auto* label = new QLabel(caption, container);
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  if (kind == ControlKind::BoxLabel) {
    label->setFrameStyle(QFrame::Box | QFrame::Plain);
    label->setAlignment(Qt::AlignCenter);
    label->setAutoFillBackground(true);
    label->setProperty(kCentredInBox, true);
  } else {
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  }
  label->setProperty(kSizedToCaption, kind == ControlKind::CaptionLabel);
  label->setProperty(kDesignLeft, designLeft);
  return label;
}

QWidget* CommandButton(const QString& caption, QWidget* container) {
  auto* button = new QPushButton(caption, container);
  button->setAutoDefault(false);
  SetPaletteColor(button, QPalette::Button, kButtonFace);
  return button;
}

// Options and check boxes stand on the panel colour, in the state of their design.
QWidget* Choice(const ControlLayout& layout, const QString& caption, QWidget* container) {
  QAbstractButton* button = layout.Kind == ControlKind::OptionButton
                                ? static_cast<QAbstractButton*>(new QRadioButton(container))
                                : static_cast<QAbstractButton*>(new QCheckBox(container));
  button->setText(caption);
  button->setChecked(layout.Selected);
  button->setAutoFillBackground(true);
  button->setBackgroundRole(QPalette::Window);  // buttons fill with the button face
  SetPaletteColor(button, QPalette::Window, kLightCyan);
  return button;
}

QWidget* Frame(const QString& caption, QWidget* container) {
  auto* frame = new FrameBox(caption, container);
  frame->setAutoFillBackground(true);
  SetPaletteColor(frame, QPalette::Window, kLightCyan);
  return frame;
}

QWidget* FileList(QWidget* container) {
  auto* list = new QListWidget(container);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  return list;
}

QWidget* KindWidget(const ControlLayout& layout, QWidget* container, QPoint origin,
                    const QString& caption) {
  switch (layout.Kind) {
    case ControlKind::PanelLabel:
      return PanelLabel(container);
    case ControlKind::CaptionLabel:
    case ControlKind::FixedLabel:
    case ControlKind::BoxLabel:
      return TextLabel(layout.Kind, caption, origin.x(), container);
    case ControlKind::TextBox: {
      auto* box = new TextBox(container);
      box->ShowText(caption);
      return box;
    }
    case ControlKind::CommandButton:
      return CommandButton(caption, container);
    case ControlKind::OptionButton:
    case ControlKind::CheckBox:
      return Choice(layout, caption, container);
    case ControlKind::Frame:
      return Frame(caption, container);
    case ControlKind::PictureBox:
      return new PictureBox(container, QSize(Pixels(layout.Width), Pixels(layout.Height)),
                            layout.TwipsPerUnitX, layout.TwipsPerUnitY);
    case ControlKind::FileList:
      return FileList(container);
    case ControlKind::Line:
      break;
  }
  return nullptr;
}

// What the design gives every control: its font, its colours, its tooltip, its place and size.
void ApplyDesign(QWidget* widget, const ControlLayout& layout, QPoint origin,
                 const QString& tooltip) {
  if (layout.TextFont.Points > 0.0) {
    widget->setFont(DesignFont(layout.TextFont));
  }
  if (layout.ForeColor != editions::kDefaultColor) {
    const QColor fore = ToColor(layout.ForeColor);
    SetPaletteColor(widget, QPalette::WindowText, fore);
    SetPaletteColor(widget, QPalette::Text, fore);
    SetPaletteColor(widget, QPalette::ButtonText, fore);
  }
  if (layout.BackColor != editions::kDefaultColor) {
    SetPaletteColor(widget, QPalette::Base, ToColor(layout.BackColor));
    SetPaletteColor(widget, QPalette::Window, ToColor(layout.BackColor));
  }
  if (!tooltip.isEmpty()) {
    widget->setToolTip(tooltip);
  }
  const QSize size(Pixels(layout.Width), Pixels(layout.Height));
  widget->setGeometry(QRect(origin, size));
  if (layout.Kind == ControlKind::CaptionLabel) {
    widget->adjustSize();
  }
  if (layout.Kind == ControlKind::OptionButton || layout.Kind == ControlKind::CheckBox) {
    // A caption taller than the designed height (the 14.25-point captions of the rectification
    // options on 255 twips) would lose its descenders: the control grows about its designed
    // centre line, so the caption stays where it was designed and draws whole.
    const int needed = widget->sizeHint().height();
    if (needed > size.height()) {
      widget->setGeometry(
          QRect(origin - QPoint(0, (needed - size.height()) / 2), QSize(size.width(), needed)));
    }
  }
}

}  // namespace

int Pixels(int twips) {
  return static_cast<int>(std::lround(twips / 15.0));
}

QColor ToColor(int rgb) {
  return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

void SetPaletteColor(QWidget* widget, QPalette::ColorRole role, const QColor& color) {
  QPalette palette = widget->palette();
  palette.setColor(role, color);
  widget->setPalette(palette);
}

void TextBox::ShowText(const QString& text) {
  setText(text);
  if (fitsItsText_) {
    FitFont();
  }
  // QLineEdit leaves the caret at the end and, for a text wider than the box, scrolls the
  // leading characters out of view: "78124.374" would read "124.374".
  setCursorPosition(0);
}

void TextBox::SetFitsItsText(bool fits) {
  if (fits && !fitsItsText_) {
    designFont_ = font();
    designTooltip_ = toolTip();
  }
  fitsItsText_ = fits;
  if (fits) {
    FitFont();
  }
}

bool TextBox::FitsAt(const QFont& font) const {
  // A line edit scrolls unless the text, the caret after it and the font's widest overhangs on
  // the left (counted twice: before the text and as the caret's own margin) and on the right
  // fit its line.
  const QFontMetrics metrics(font);
  const int left = std::max(0, -metrics.minLeftBearing());
  const int right = std::max(0, -metrics.minRightBearing());
  return metrics.horizontalAdvance(text()) + 1 + 2 * left + right <= LineWidth();
}

void TextBox::FitFont() {
  QFont fitted = designFont_;
  int pixels = QFontInfo(fitted).pixelSize();
  fitted.setPixelSize(pixels);
  while (pixels > kSmallestReadablePixels && !FitsAt(fitted)) {
    fitted.setPixelSize(--pixels);
  }
  // Then narrower glyphs of that size.
  constexpr int kStretchStep = 5;  // per cent of the normal width
  for (int stretch = QFont::Unstretched - kStretchStep;
       stretch >= kNarrowestReadableStretch && !FitsAt(fitted); stretch -= kStretchStep) {
    fitted.setStretch(stretch);
  }
  setFont(fitted);
  setToolTip(FitsAt(fitted) ? designTooltip_ : text());
}

int TextBox::LineWidth() const {
  // Inside its contents a line edit keeps a margin of 2 pixels on either side of its line.
  constexpr int kLineMargins = 2 * 2;
  QStyleOptionFrame option;
  initStyleOption(&option);
  const QRect contents = style()
                             ->subElementRect(QStyle::SE_LineEditContents, &option, this)
                             .marginsRemoved(textMargins());
  return contents.width() - kLineMargins;
}

void ShowCaption(QLabel* label, const QString& caption) {
  label->setText(caption);
  if (label->property(kSizedToCaption).toBool()) {
    label->adjustSize();  // from its left edge
    label->move(label->property(kDesignLeft).toInt(), label->y());
    KeepClearOfTextBoxes(label);
  }
  if (label->property(kCentredInBox).toBool()) {
    AlignInBox(label);
  }
}

void KeepTabStopsOnSelectedOptions(QWidget* window) {
  const auto placeTabStops = [](QWidget* container) {
    const QList<QRadioButton*> options =
        container->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
    const bool anySelected =
        std::any_of(options.begin(), options.end(), [](QRadioButton* o) { return o->isChecked(); });
    for (QRadioButton* option : options) {
      option->setFocusPolicy(option->isChecked() || !anySelected ? Qt::StrongFocus
                                                                 : Qt::ClickFocus);
    }
  };
  for (QRadioButton* option : window->findChildren<QRadioButton*>()) {
    QObject::connect(option, &QRadioButton::toggled, option,
                     [placeTabStops, option] { placeTabStops(option->parentWidget()); });
    placeTabStops(option->parentWidget());
  }
}

QWidget* BuildControlWidget(const ControlLayout& layout, QWidget* container, QPoint origin,
                            const QString& caption, const QString& tooltip) {
  QWidget* widget = KindWidget(layout, container, origin, caption);
  if (widget == nullptr) {
    return nullptr;
  }
  widget->setObjectName(QString::fromStdString(layout.Control));
  ApplyDesign(widget, layout, origin, tooltip);
  return widget;
}

}  // namespace fluenview
