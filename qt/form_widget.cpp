#include "qt/form_widget.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHideEvent>
#include <QMoveEvent>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>

namespace fluenview {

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
// it, which moves the window. A window shown again goes back to where it was: a window manager
// that drops the frame of a hidden window and frames it anew must not send it to the centre.
void FormWidget::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (hiddenAt_ && pos() != *hiddenAt_) {
    move(*hiddenAt_);
  }
  CentreIfFramed();
}

void FormWidget::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // Minimising is the window system's business; a hide by the program ends the first placing.
  if (!event->spontaneous()) {
    hiddenAt_ = pos();
    centred_ = false;
  }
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

}  // namespace fluenview
