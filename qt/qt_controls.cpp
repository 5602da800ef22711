#include "qt/qt_controls.h"

#include <cmath>
#include <utility>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMoveEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QWindow>

#include "calculator/cursor.h"
#include "calculator/filter_dialog.h"
#include "calculator/main_window.h"
#include "qt/fonts.h"

namespace fluenview {

namespace {

using editions::ControlKind;
using editions::ControlLayout;

// 15 twips are one pixel at 96 dots per inch.
int Pixels(int twips) {
  return static_cast<int>(std::lround(twips / 15.0));
}

QColor ToColor(int rgb) {
  return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}
QColor ToColor(calculator::Rgb rgb) {
  return QColor(rgb.Red, rgb.Green, rgb.Blue);
}
QPointF ToPoint(calculator::Point p) {
  return QPointF(p.X, p.Y);
}
QString ToQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Light cyan of the panels and of the controls standing on them, light yellow of the buttons.
const QColor kLightCyan(0xC0, 0xFF, 0xFF);
const QColor kButtonFace(0xFF, 0xFF, 0xC0);

// The key codes the window logic expects: arrow keys 37 to 40, Enter 13; letters and digits
// are their upper-case character codes.
int KeyCode(int qtKey) {
  switch (qtKey) {
    case Qt::Key_Left:
      return 37;
    case Qt::Key_Up:
      return 38;
    case Qt::Key_Right:
      return 39;
    case Qt::Key_Down:
      return 40;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return 13;
    case Qt::Key_Escape:
      return 27;
    case Qt::Key_Tab:
      return 9;
    case Qt::Key_Backspace:
      return 8;
    case Qt::Key_Space:
      return 32;
    default:
      break;
  }
  if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)) {
    return qtKey;
  }
  return 0;
}

void SetPaletteColor(QWidget* widget, QPalette::ColorRole role, const QColor& color) {
  QPalette palette = widget->palette();
  palette.setColor(role, color);
  widget->setPalette(palette);
}

// Caption labels follow their caption's extent; the flag marks them.
constexpr const char* kSizedToCaption = "fluenviewSizedToCaption";
// The designed left edge of a caption label, from which a new caption grows.
constexpr const char* kDesignLeft = "fluenviewDesignLeft";
// Bordered labels centre their text; the flag marks them.
constexpr const char* kCentredInBox = "fluenviewCentredInBox";

// A text set into a box shows from its first character, as a classic text box does: the caret
// goes to the start. (QLineEdit leaves it at the end and, for a text wider than the box, scrolls
// the leading characters out of view: "78124.374" would read "124.374".)
void ShowFromTheStart(QLineEdit* box, const QString& text) {
  box->setText(text);
  box->setCursorPosition(0);
}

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

}  // namespace

QPoint CentredFrameTopLeft(const QRect& available, const QSize& clientSize, const QMargins& frame) {
  const QSize whole = clientSize.grownBy(frame);
  return available.topLeft() +
         QPoint((available.width() - whole.width()) / 2, (available.height() - whole.height()) / 2);
}

FormWidget::FormWidget(QWidget* parent) : QWidget(parent, Qt::Window) {
  // A single fixed border with a close control only: no maximise, no minimise.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
}

void FormWidget::Centre() {
  QScreen* shown_on = screen() ? screen() : QGuiApplication::primaryScreen();
  if (shown_on == nullptr) {
    return;
  }
  centredWithFrame_ = windowHandle() ? windowHandle()->frameMargins() : QMargins();
  // A window's position is that of its frame's top-left corner.
  move(CentredFrameTopLeft(shown_on->availableGeometry(), size(), centredWithFrame_));
  centred_ = true;
}

void FormWidget::CentreIfFramed() {
  if (centred_ && isVisible() && windowHandle() &&
      windowHandle()->frameMargins() != centredWithFrame_) {
    Centre();
  }
}

// The frame may be known when the window is shown, or only when the window manager has framed
// it, which moves the window.
void FormWidget::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  CentreIfFramed();
}

void FormWidget::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  CentreIfFramed();
}

void FormWidget::closeEvent(QCloseEvent* event) {
  if (OnClose) {
    OnClose();
  }
  event->accept();
}

QtControls::QtControls(const editions::Edition& edition) : edition_(edition) {
  form2_ = BuildWindow("Form2", nullptr);
  form2_->OnClose = [this] { Run(calculator::OnMainWindowClose); };
  qApp->installEventFilter(this);
}

QtControls::~QtControls() {
  qApp->removeEventFilter(this);
  delete form2_;  // the dialog is its child
}

template <typename Reaction>
void QtControls::Run(Reaction reaction) {
  if (ended_ || window_ == nullptr) {
    return;
  }
  reaction(*window_);
}

FormWidget* QtControls::BuildWindow(const std::string& window, QWidget* parent) {
  const editions::WindowLayout* design = editions::WindowLayoutOf(edition_, window);
  auto* form = new FormWidget(parent);
  form->setFixedSize(Pixels(design->ClientWidth), Pixels(design->ClientHeight));
  form->setFont(DesignFont(design->WindowFont));
  form->setWindowTitle(ToQString(editions::CaptionOf(edition_, window)));
  form->setWindowIcon(QIcon(QStringLiteral(":/icons/fluenview-%1.png").arg(edition_.Code)));
  form->setObjectName(QString::fromStdString(window));
  widgets_[window] = form;

  const bool dialog = window == "Form1";
  for (const ControlLayout& layout : edition_.Layout) {
    if (layout.Control.starts_with("Form1.") == dialog) {
      BuildControl(layout);
    }
  }
  // Panel labels lie beneath every other control.
  for (const ControlLayout& layout : edition_.Layout) {
    if (layout.Kind == ControlKind::PanelLabel && layout.Control.starts_with("Form1.") == dialog) {
      widgets_[layout.Control]->lower();
    }
  }
  // Tab order of the design; the first stop gets the focus when the window opens.
  const std::vector<std::string>& order = design->TabOrder;
  for (std::size_t i = 1; i < order.size(); ++i) {
    QWidget::setTabOrder(widgets_.at(order[i - 1]), widgets_.at(order[i]));
  }
  return form;
}

void QtControls::BuildControl(const ControlLayout& layout) {
  QWidget* container = widgets_.at(layout.Container);
  const std::string& name = layout.Control;
  const QString caption = ToQString(editions::CaptionOf(edition_, name));
  QPoint origin(Pixels(layout.Left), Pixels(layout.Top));
  // Inside a picture box positions count from its inner area.
  if (auto* picture = dynamic_cast<PictureBox*>(container)) {
    if (layout.Kind == ControlKind::Line) {
      const ControlLayout* design = editions::LayoutOf(edition_, layout.Container);
      const QPointF from(layout.Left / design->TwipsPerUnitX, layout.Top / design->TwipsPerUnitY);
      const QPointF to(layout.Width / design->TwipsPerUnitX, layout.Height / design->TwipsPerUnitY);
      lines_[name] = {picture,
                      picture->AddOverlay(from, to, ToColor(layout.ForeColor), layout.Visible)};
      return;
    }
    origin += picture->InnerOrigin();
  }
  const QSize size(Pixels(layout.Width), Pixels(layout.Height));

  QWidget* widget = nullptr;
  switch (layout.Kind) {
    case ControlKind::PanelLabel: {
      auto* label = new QLabel(container);
      label->setFrameStyle(QFrame::Box | QFrame::Plain);
      label->setAutoFillBackground(true);
      SetPaletteColor(label, QPalette::Window, kLightCyan);
      widget = label;
      break;
    }
    case ControlKind::CaptionLabel:
    case ControlKind::FixedLabel:
    case ControlKind::BoxLabel: {
      auto* label = new QLabel(caption, container);
      label->setAttribute(Qt::WA_TransparentForMouseEvents);
      if (layout.Kind == ControlKind::BoxLabel) {
        label->setFrameStyle(QFrame::Box | QFrame::Plain);
        label->setAlignment(Qt::AlignCenter);
        label->setAutoFillBackground(true);
        label->setProperty(kCentredInBox, true);
      } else {
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      }
      label->setProperty(kSizedToCaption, layout.Kind == ControlKind::CaptionLabel);
      label->setProperty(kDesignLeft, origin.x());
      widget = label;
      break;
    }
    case ControlKind::TextBox: {
      auto* box = new QLineEdit(container);
      ShowFromTheStart(box, caption);
      widget = box;
      break;
    }
    case ControlKind::CommandButton: {
      auto* button = new QPushButton(caption, container);
      button->setAutoDefault(false);
      SetPaletteColor(button, QPalette::Button, kButtonFace);
      widget = button;
      break;
    }
    case ControlKind::OptionButton:
    case ControlKind::CheckBox: {
      QAbstractButton* button = layout.Kind == ControlKind::OptionButton
                                    ? static_cast<QAbstractButton*>(new QRadioButton(container))
                                    : static_cast<QAbstractButton*>(new QCheckBox(container));
      button->setText(caption);
      button->setChecked(layout.Selected);
      button->setAutoFillBackground(true);
      button->setBackgroundRole(QPalette::Window);  // buttons fill with the button face
      SetPaletteColor(button, QPalette::Window, kLightCyan);
      widget = button;
      break;
    }
    case ControlKind::Frame: {
      auto* frame = new FrameBox(caption, container);
      frame->setAutoFillBackground(true);
      SetPaletteColor(frame, QPalette::Window, kLightCyan);
      widget = frame;
      break;
    }
    case ControlKind::PictureBox: {
      widget = new PictureBox(container, size, layout.TwipsPerUnitX, layout.TwipsPerUnitY);
      break;
    }
    case ControlKind::FileList: {
      auto* list = new QListWidget(container);
      list->setSelectionMode(QAbstractItemView::SingleSelection);
      widget = list;
      break;
    }
    case ControlKind::Line:
      return;  // lines live only inside picture boxes
  }

  widget->setObjectName(QString::fromStdString(name));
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
  const std::string tooltip = editions::TooltipOf(edition_, name);
  if (!tooltip.empty()) {
    widget->setToolTip(ToQString(tooltip));
  }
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
  widgets_[name] = widget;
  Connect(name, widget);
}

void QtControls::Connect(const std::string& name, QWidget* widget) {
  using Reaction = void (*)(calculator::Window&);
  static const std::map<std::string_view, Reaction, std::less<>> kButtons = {
      {calculator::kCalculateButton, calculator::OnCalculateClick},
      {calculator::kClearResetButton, calculator::OnClearResetClick},
      {calculator::kSettingButton, calculator::OnSettingClick},
      {calculator::kReleaseButton, calculator::OnReleaseClick},
      {calculator::kOkButton, calculator::OnOkClick},
      {calculator::kDialogOkButton, calculator::OnDialogOkClick},
      {calculator::kDialogCancelButton, calculator::OnDialogCancelClick},
  };
  if (auto found = kButtons.find(name); found != kButtons.end()) {
    Reaction reaction = found->second;
    connect(static_cast<QPushButton*>(widget), &QPushButton::clicked, this,
            [this, reaction] { Run(reaction); });
  } else if (auto* option = qobject_cast<QRadioButton*>(widget)) {
    // An option runs its Click only when the user's click selects it.
    connect(option, &QRadioButton::pressed, this,
            [this, name, option] { selectedWhenPressed_[name] = option->isChecked(); });
    connect(option, &QRadioButton::clicked, this, [this, name] {
      if (!selectedWhenPressed_[name]) {
        Run([&name](calculator::Window& w) { calculator::Click(w, name); });
      }
    });
  } else if (auto* check = qobject_cast<QCheckBox*>(widget)) {
    connect(check, &QCheckBox::clicked, this,
            [this, name] { Run([&name](calculator::Window& w) { calculator::Click(w, name); }); });
  } else if (name == calculator::kGraph) {
    static_cast<PictureBox*>(widget)->OnMouseMove = [this](float x, float y) {
      Run([x, y](calculator::Window& w) { calculator::OnGraphMouseMove(w, x, y); });
    };
  } else if (name == calculator::kMaterialFileList) {
    connect(static_cast<QListWidget*>(widget), &QListWidget::itemSelectionChanged, this,
            [this] { Run(calculator::OnMaterialFileClick); });
  }
}

bool QtControls::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) {
    return false;
  }
  auto* widget = static_cast<QWidget*>(watched);
  QWidget* top = widget->window();
  if (top != form2_ && top != form1_) {
    return false;
  }
  const int code = KeyCode(static_cast<QKeyEvent*>(event)->key());
  // An unhandled key travels up to the parents: only its first receiver (the focused control,
  // or the window itself when nothing has the focus) counts as the key press.
  const bool firstReceiver =
      widget == top->focusWidget() || (widget == top && top->focusWidget() == nullptr);
  if (!firstReceiver) {
    return false;
  }
  if (top == form2_) {
    // Key preview: the window sees the key before the focused control, which still gets it.
    Run([code](calculator::Window& w) { calculator::OnMainWindowKeyDown(w, code); });
  } else if (widget == Find(calculator::kFilterThicknessBox)) {
    Run([code](calculator::Window& w) { calculator::OnThicknessKeyDown(w, code); });
  }
  // Enter on a focused button presses it.
  if (code == 13 && !ended_) {
    if (auto* button = qobject_cast<QPushButton*>(widget); button && button->isEnabled()) {
      button->click();
      return true;
    }
  }
  return false;
}

void QtControls::ShowMainWindow() {
  form2_->Centre();
  form2_->show();
  const std::vector<std::string>& order = editions::WindowLayoutOf(edition_, "Form2")->TabOrder;
  widgets_.at(order.front())->setFocus(Qt::OtherFocusReason);
  form2_->activateWindow();
}

QWidget* QtControls::Find(std::string_view name) const {
  auto found = widgets_.find(name);
  return found == widgets_.end() ? nullptr : found->second;
}

PictureBox* QtControls::Picture(std::string_view name) const {
  return dynamic_cast<PictureBox*>(Find(name));
}

std::string QtControls::Text(std::string_view control) {
  if (auto* box = qobject_cast<QLineEdit*>(Find(control))) {
    return box->text().toStdString();
  }
  return {};
}

void QtControls::SetText(std::string_view control, const std::string& text) {
  if (auto* box = qobject_cast<QLineEdit*>(Find(control))) {
    ShowFromTheStart(box, QString::fromStdString(text));
  }
}

void QtControls::SetBackColor(std::string_view control, calculator::Rgb color) {
  if (QWidget* widget = Find(control)) {
    SetPaletteColor(widget, QPalette::Base, ToColor(color));
  }
}

void QtControls::SetForeColor(std::string_view control, calculator::Rgb color) {
  if (QWidget* widget = Find(control)) {
    SetPaletteColor(widget, QPalette::Text, ToColor(color));
    SetPaletteColor(widget, QPalette::WindowText, ToColor(color));
  }
}

void QtControls::SetFocus(std::string_view control) {
  if (QWidget* widget = Find(control)) {
    widget->setFocus(Qt::OtherFocusReason);
  }
}

void QtControls::SetEnabled(std::string_view control, bool enabled) {
  if (QWidget* widget = Find(control)) {
    widget->setEnabled(enabled);
  }
}

bool QtControls::Checked(std::string_view control) {
  auto* check = qobject_cast<QCheckBox*>(Find(control));
  return check != nullptr && check->isChecked();
}

void QtControls::SetChecked(std::string_view control, bool checked) {
  if (auto* check = qobject_cast<QCheckBox*>(Find(control))) {
    check->setChecked(checked);
  }
}

bool QtControls::Selected(std::string_view control) {
  auto* option = qobject_cast<QRadioButton*>(Find(control));
  return option != nullptr && option->isChecked();
}

void QtControls::Select(std::string_view control) {
  // The options of one frame exclude each other (auto-exclusive siblings).
  if (auto* option = qobject_cast<QRadioButton*>(Find(control))) {
    option->setChecked(true);
  }
}

void QtControls::SetVisible(std::string_view control, bool visible) {
  if (auto line = lines_.find(control); line != lines_.end()) {
    line->second.Picture->SetOverlayVisible(line->second.Overlay, visible);
    return;
  }
  QWidget* widget = Find(control);
  if (widget == nullptr) {
    return;
  }
  if (widget == form1_ && visible) {
    if (!form1Centred_) {
      form1_->Centre();
      form1Centred_ = true;
    }
    widget->show();
    widget->raise();
    widget->activateWindow();
    return;
  }
  widget->setVisible(visible);
}

void QtControls::SetCaption(std::string_view control, const std::string& caption) {
  QWidget* widget = Find(control);
  const QString text = QString::fromStdString(caption);
  if (auto* label = qobject_cast<QLabel*>(widget)) {
    label->setText(text);
    if (label->property(kSizedToCaption).toBool()) {
      label->adjustSize();  // from its left edge
      label->move(label->property(kDesignLeft).toInt(), label->y());
      KeepClearOfTextBoxes(label);
    }
    if (label->property(kCentredInBox).toBool()) {
      AlignInBox(label);
    }
  } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    button->setText(text);
  } else if (auto* frame = qobject_cast<QGroupBox*>(widget)) {
    frame->setTitle(text);
  } else if (widget != nullptr && widget->isWindow()) {
    widget->setWindowTitle(text);
  }
}

void QtControls::ShowWarning(const std::string& message) {
  QWidget* parent = QApplication::activeWindow();
  if (parent == nullptr && form2_->isVisible()) {
    parent = form2_;
  }
  QMessageBox box(QMessageBox::Warning, QApplication::applicationDisplayName(),
                  QString::fromStdString(message), QMessageBox::Ok, parent);
  box.exec();
}

void QtControls::ProcessPendingEvents() {
  QCoreApplication::processEvents();
}

void QtControls::EndProgram() {
  ended_ = true;
  if (form1_) {
    form1_->hide();
  }
  form2_->hide();
  QCoreApplication::exit(0);
}

void QtControls::LoadWindow(std::string_view window) {
  if (window != "Form1" || form1_) {
    return;
  }
  form1_ = BuildWindow("Form1", form2_);
  form1Centred_ = false;
  form1_->OnClose = [this] {
    // The close control discards the instance; the next opening builds a new one.
    Run(calculator::OnDialogUnload);
    DiscardDialog();
  };
}

void QtControls::DiscardDialog() {
  for (auto it = widgets_.begin(); it != widgets_.end();) {
    if (it->first == "Form1" || it->first.starts_with("Form1.")) {
      it = widgets_.erase(it);
    } else {
      ++it;
    }
  }
  if (form1_) {
    form1_->deleteLater();
  }
  form1_ = nullptr;
}

void QtControls::FillFileList(std::string_view control, std::string_view pattern) {
  auto* list = qobject_cast<QListWidget*>(Find(control));
  if (list == nullptr) {
    return;
  }
  const QStringList patterns = ToQString(pattern).split(QLatin1Char(';'), Qt::SkipEmptyParts);
  list->clear();
  list->addItems(QDir::current().entryList(patterns, QDir::Files, QDir::Name));
}

std::string QtControls::SelectedFile(std::string_view control) {
  auto* list = qobject_cast<QListWidget*>(Find(control));
  if (list == nullptr || list->selectedItems().isEmpty()) {
    return {};
  }
  return list->selectedItems().front()->text().toStdString();
}

void QtControls::ClearPicture(std::string_view picture) {
  if (PictureBox* box = Picture(picture)) {
    box->Clear();
  }
}

void QtControls::SetLineWidth(std::string_view picture, int pixels) {
  if (PictureBox* box = Picture(picture)) {
    box->SetLineWidth(pixels);
  }
}

void QtControls::DrawLine(std::string_view picture, calculator::Point from, calculator::Point to,
                          calculator::Rgb color) {
  if (PictureBox* box = Picture(picture)) {
    box->DrawLine(ToPoint(from), ToPoint(to), ToColor(color));
  }
}

void QtControls::DrawLineTo(std::string_view picture, calculator::Point to, calculator::Rgb color) {
  if (PictureBox* box = Picture(picture)) {
    box->DrawLineTo(ToPoint(to), ToColor(color));
  }
}

void QtControls::DrawBox(std::string_view picture, calculator::Point from, calculator::Point to,
                         calculator::Rgb color) {
  if (PictureBox* box = Picture(picture)) {
    box->DrawBox(ToPoint(from), ToPoint(to), ToColor(color));
  }
}

void QtControls::FillBox(std::string_view picture, calculator::Point from, calculator::Point to,
                         calculator::Rgb color) {
  if (PictureBox* box = Picture(picture)) {
    box->FillBox(ToPoint(from), ToPoint(to), ToColor(color));
  }
}

void QtControls::SetPixel(std::string_view picture, calculator::Point at, calculator::Rgb color) {
  if (PictureBox* box = Picture(picture)) {
    box->SetPixel(ToPoint(at), ToColor(color));
  }
}

void QtControls::SetCurrentPoint(std::string_view picture, calculator::Point at) {
  if (PictureBox* box = Picture(picture)) {
    box->SetCurrentPoint(ToPoint(at));
  }
}

void QtControls::DrawText(std::string_view picture, const std::string& text) {
  if (PictureBox* box = Picture(picture)) {
    box->DrawText(QString::fromStdString(text));
  }
}

void QtControls::SetLineEnds(std::string_view line, calculator::Point from, calculator::Point to) {
  if (auto found = lines_.find(line); found != lines_.end()) {
    found->second.Picture->SetOverlayEnds(found->second.Overlay, ToPoint(from), ToPoint(to));
  }
}

void QtControls::SetLineColor(std::string_view line, calculator::Rgb color) {
  if (auto found = lines_.find(line); found != lines_.end()) {
    found->second.Picture->SetOverlayColor(found->second.Overlay, ToColor(color));
  }
}

}  // namespace fluenview
