/*
 * Builds the Qt windows and their controls from the edition's layout, and answers the calculator
 * logic's control calls by design name: widgets through widgets_, lines through lines_. The main
 * window is built in the constructor. The dialog is built under it by LoadWindow and dropped again
 * by DiscardDialog, so the dialog's names come and go. User events reach the logic through Run,
 * which does nothing once the program has ended or while window_ is null; key presses arrive
 * through an application-wide event filter.
 */
#include "qt/qt_controls.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>

#include "calculator/reactions.h"
#include "qt/control_widgets.h"
#include "qt/fonts.h"

namespace fluenview {

namespace {

using editions::ControlKind;
using editions::ControlLayout;

QColor ToColor(calculator::Rgb rgb) {
  return QColor(rgb.Red, rgb.Green, rgb.Blue);
}
QPointF ToPoint(calculator::Point p) {
  return QPointF(p.X, p.Y);
}
QString ToQString(std::string_view text) {
  // The explicit length means the view needs no terminating zero.
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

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
  // Qt's values for 0–9 and A–Z equal their character codes (A is 65), so they pass through
  // unchanged; every other key becomes 0.
  if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)) {
    return qtKey;
  }
  return 0;
}

// The readout boxes under the graph show every value whole, however many digits it has.
bool FitsItsText(std::string_view control) {
  return control == calculator::kCursorEnergyBox || control == calculator::kCursorValueBox;
}

}  // namespace

QtControls::QtControls(const editions::Edition& edition) : edition_(edition) {
  // Only the main window is built here; the dialog waits for LoadWindow.
  form2_ = BuildWindow("Form2", nullptr);
  // An application-wide filter sees each key press before the widget does, and the key preview
  // depends on that.
  qApp->installEventFilter(this);
}

QtControls::~QtControls() {
  qApp->removeEventFilter(this);
  // form2_ has no parent, so nothing else deletes it.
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
  // Design sizes are in twips: 6000 twips give 400 pixels.
  form->setFixedSize(Pixels(design->ClientWidth), Pixels(design->ClientHeight));
  form->setFont(DesignFont(design->WindowFont));
  form->setWindowTitle(ToQString(editions::CaptionOf(edition_, window)));
  form->setWindowIcon(QIcon(QStringLiteral(":/icons/fluenview-%1.png").arg(edition_.Code)));
  form->setObjectName(QString::fromStdString(window));
  // The window is registered before its controls, because BuildControl looks up each container by
  // name and the window is the container of its top-level controls.
  widgets_[window] = form;

  const bool dialog = window == "Form1";
  for (const ControlLayout& layout : edition_.Layout) {
    // Each window takes only its own controls: the dialog those named "Form1.", the main window
    // all the others.
    if (layout.Control.starts_with("Form1.") == dialog) {
      BuildControl(layout);
    }
  }
  // Panel labels lie beneath every other control.
  for (const ControlLayout& layout : edition_.Layout) {
    if (layout.Kind == ControlKind::PanelLabel && layout.Control.starts_with("Form1.") == dialog) {
      // This runs only after every control exists, so a label cannot end up above a control built
      // after it.
      widgets_[layout.Control]->lower();
    }
  }
  // Tab order of the design; the first stop gets the focus when the window opens.
  const std::vector<std::string>& order = design->TabOrder;
  // Links each stop to the next: stops a, b, c give a→b and b→c, and a list of one stop or none
  // links nothing.
  for (std::size_t i = 1; i < order.size(); ++i) {
    QWidget::setTabOrder(widgets_.at(order[i - 1]), widgets_.at(order[i]));
  }
  KeepTabStopsOnSelectedOptions(form);
  // The window itself is connected as well, for its Close and KeyDown reactions.
  Connect(window, form);
  return form;
}

void QtControls::BuildControl(const ControlLayout& layout) {
  QWidget* container = widgets_.at(layout.Container);
  // This is null unless the container is a picture box, and a line in any other container is
  // dropped.
  auto* picture = dynamic_cast<PictureBox*>(container);
  if (layout.Kind == ControlKind::Line) {
    AddLine(layout, picture);
    return;
  }
  const std::string& name = layout.Control;
  QPoint origin(Pixels(layout.Left), Pixels(layout.Top));
  // Inside a picture box positions count from its inner area.
  if (picture != nullptr) {
    // A control at (0,0) in a picture box with a 2-pixel border lands at (2,2).
    origin += picture->InnerOrigin();
  }
  QWidget* widget =
      BuildControlWidget(layout, container, origin, ToQString(editions::CaptionOf(edition_, name)),
                         ToQString(editions::TooltipOf(edition_, name)));
  if (auto* box = dynamic_cast<TextBox*>(widget); box != nullptr && FitsItsText(name)) {
    box->SetFitsItsText(true);
  }
  widgets_[name] = widget;
  Connect(name, widget);
}

// A line lives only inside a picture box, as an overlay of its image, in the picture's units.
void QtControls::AddLine(const ControlLayout& layout, PictureBox* picture) {
  if (picture == nullptr) {
    return;
  }
  const ControlLayout* design = editions::LayoutOf(edition_, layout.Container);
  // A line keeps its ends in Left/Top and Width/Height as twips; at 15 twips per unit, a Left of
  // 1500 becomes x = 100.
  const QPointF from(layout.Left / design->TwipsPerUnitX, layout.Top / design->TwipsPerUnitY);
  const QPointF to(layout.Width / design->TwipsPerUnitX, layout.Height / design->TwipsPerUnitY);
  // The overlay index is stored with its picture, so SetVisible, SetLineEnds and SetLineColor can
  // reach the line by name.
  lines_[layout.Control] = {
      picture, picture->AddOverlay(from, to, ToColor(layout.ForeColor), layout.Visible)};
}

void QtControls::Connect(const std::string& name, QWidget* widget) {
  const calculator::ControlReactions* reactions = calculator::ReactionsOf(name);
  if (reactions == nullptr) {
    return;
  }
  if (reactions->Close != nullptr) {
    // The cast takes any control that has a Close reaction to be a window.
    auto* form = static_cast<FormWidget*>(widget);
    const bool dialog = name == calculator::kFilterDialog;
    form->OnClose = [this, close = reactions->Close, dialog] {
      // The reaction runs while the dialog and its controls still exist, so it can read them
      // before they are discarded.
      Run(close);
      if (dialog) {
        // The close control discards the instance; the next opening builds a new one.
        DiscardDialog();
      }
    };
  }
  if (reactions->MouseMove != nullptr) {
    static_cast<PictureBox*>(widget)->OnMouseMove = [this, move = reactions->MouseMove](float x,
                                                                                        float y) {
      Run([move, x, y](calculator::Window& w) { move(w, x, y); });
    };
  }
  // Key downs reach the reactions through the event filter.
  using Reaction = void (*)(calculator::Window&);
  const Reaction click = reactions->Click;
  if (click == nullptr) {
    return;
  }
  // A click on an option that is already selected still emits clicked. The state recorded on press
  // tells the two cases apart, so clicking it again runs nothing.
  if (auto* option = qobject_cast<QRadioButton*>(widget)) {
    // An option runs its Click only when the user's click selects it.
    connect(option, &QRadioButton::pressed, this,
            [this, name, option] { selectedWhenPressed_[name] = option->isChecked(); });
    connect(option, &QRadioButton::clicked, this, [this, name, click] {
      if (!selectedWhenPressed_[name]) {
        Run(click);
      }
    });
  } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    // Command buttons, and check boxes whenever the user changes their state.
    connect(button, &QAbstractButton::clicked, this, [this, click] { Run(click); });
  } else if (auto* list = qobject_cast<QListWidget*>(widget)) {
    // Any change of selection runs Click, whether the user or the program makes it.
    connect(list, &QListWidget::itemSelectionChanged, this, [this, click] { Run(click); });
  }
}

void QtControls::RunKeyDown(QWidget* receiver, int keyCode) {
  // Reactions are looked up by the widget's object name; a name without reactions, or without a
  // KeyDown, runs nothing.
  const calculator::ControlReactions* reactions =
      calculator::ReactionsOf(receiver->objectName().toStdString());
  if (reactions != nullptr && reactions->KeyDown != nullptr) {
    Run([key = reactions->KeyDown, keyCode](calculator::Window& w) { key(w, keyCode); });
  }
}

bool QtControls::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) {
    return false;
  }
  auto* widget = static_cast<QWidget*>(watched);
  QWidget* top = widget->window();
  // Keys pressed in any other window, such as a message box, pass through untouched.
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
  // Key preview: the window's own reaction sees the key before the focused control, which still
  // gets it, and then its own reaction.
  RunKeyDown(top, code);
  if (widget != top) {
    RunKeyDown(widget, code);
  }
  // Enter on a focused button presses it.
  if (code == 13 && !ended_) {
    if (auto* button = qobject_cast<QPushButton*>(widget); button && button->isEnabled()) {
      button->click();
      // Returning true consumes the key, so the button does not handle Enter a second time.
      return true;
    }
  }
  return false;
}

void QtControls::ShowMainWindow() {
  // The window is centred before it is shown so that it appears in place; FormWidget centres it
  // again once the frame is known.
  form2_->Centre();
  form2_->show();
  const std::vector<std::string>& order = editions::WindowLayoutOf(edition_, "Form2")->TabOrder;
  // front() requires the main window's design to have at least one tab stop.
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
  if (auto* box = dynamic_cast<TextBox*>(Find(control))) {
    box->ShowText(QString::fromStdString(text));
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
    // Edit boxes draw their text in Text, while labels and check boxes use WindowText, so both
    // roles are set.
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
    // setChecked emits no clicked signal, so a selection made by the program runs no Click
    // reaction.
    option->setChecked(true);
  }
}

void QtControls::SetVisible(std::string_view control, bool visible) {
  // Lines are no widgets, so they are looked up first, and their visibility is that of their
  // overlay.
  if (auto line = lines_.find(control); line != lines_.end()) {
    line->second.Picture->SetOverlayVisible(line->second.Overlay, visible);
    return;
  }
  QWidget* widget = Find(control);
  if (widget == nullptr) {
    return;
  }
  if (widget == form1_ && visible) {
    // Each new dialog is centred on its first showing, and later showings leave it where it was.
    if (!form1Centred_) {
      form1_->Centre();
      form1Centred_ = true;
    }
    widget->show();
    // Brings the dialog in front of the main window with the focus, even when it was already
    // visible.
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
    ShowCaption(label, text);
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
  // With no active window, the main window becomes the parent if it is visible; before it is
  // shown, the box has no parent.
  if (parent == nullptr && form2_->isVisible()) {
    parent = form2_;
  }
  QMessageBox box(QMessageBox::Warning, QApplication::applicationDisplayName(),
                  QString::fromStdString(message), QMessageBox::Ok, parent);
  // exec() runs a nested event loop until the user answers.
  box.exec();
}

void QtControls::ProcessPendingEvents() {
  // Handles the events that are waiting, such as repaints queued by update(), then returns.
  QCoreApplication::processEvents();
}

void QtControls::EndProgram() {
  // This flag is set first, so Run and the Enter handling ignore any event delivered while the
  // windows hide.
  ended_ = true;
  if (form1_) {
    form1_->hide();
  }
  form2_->hide();
  // The exit call makes a running QApplication::exec return 0; during start-up, main checks Ended
  // instead.
  QCoreApplication::exit(0);
}

void QtControls::LoadWindow(std::string_view window) {
  // Only the dialog is loaded on demand, and only while no instance exists.
  if (window != "Form1" || form1_) {
    return;
  }
  // With form2_ as its parent, the dialog stays tied to the main window and is deleted along with
  // it.
  form1_ = BuildWindow("Form1", form2_);
  form1Centred_ = false;
}

void QtControls::DiscardDialog() {
  for (auto it = widgets_.begin(); it != widgets_.end();) {
    // The dialog's names are removed, so Find returns null for them rather than widgets about to
    // be deleted.
    if (it->first == "Form1" || it->first.starts_with("Form1.")) {
      it = widgets_.erase(it);
    } else {
      ++it;
    }
  }
  if (form1_) {
    // deleteLater is used instead of delete because this runs from inside the dialog's own close
    // event.
    form1_->deleteLater();
  }
  form1_ = nullptr;
}

void QtControls::FillFileList(std::string_view control, std::string_view pattern) {
  auto* list = qobject_cast<QListWidget*>(Find(control));
  if (list == nullptr) {
    return;
  }
  // A pattern such as "*.txt;*.csv" becomes two filters, and empty parts between semicolons are
  // skipped.
  const QStringList patterns = ToQString(pattern).split(QLatin1Char(';'), Qt::SkipEmptyParts);
  list->clear();
  // Lists only files in the working directory, sorted by name.
  list->addItems(QDir::current().entryList(patterns, QDir::Files, QDir::Name));
}

std::string QtControls::SelectedFile(std::string_view control) {
  auto* list = qobject_cast<QListWidget*>(Find(control));
  if (list == nullptr || list->selectedItems().isEmpty()) {
    return {};
  }
  // When several items are selected, only the first in selectedItems is returned.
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
