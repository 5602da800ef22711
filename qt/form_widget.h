// A top-level window of the design: fixed size, single border, no maximise or minimise button,
// centred on its screen when first shown and back where it was when shown again.
#pragma once

#include <functional>
#include <optional>

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>

namespace fluenview {

class FormWidget final : public QWidget {
 public:
  explicit FormWidget(QWidget* parent);
  // Runs when the user presses the window's close control, which then closes it.
  std::function<void()> OnClose;
  // Centres the window on its screen with the window manager's frame included. The frame is
  // known only once the window manager has framed the shown window; until the window is first
  // hidden, it is centred again then.
  void Centre();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  // Centres again when the frame became known after the last centring.
  void CentreIfFramed();
  bool centred_ = false;
  QMargins centredWithFrame_;
  // Where the window was (its frame's top-left corner) when it was last hidden.
  std::optional<QPoint> hiddenAt_;
};

// The top-left corner of the frame of a window with the given client size and frame margins
// whose whole frame is centred in `available`.
QPoint CentredFrameTopLeft(const QRect& available, const QSize& clientSize, const QMargins& frame);

}  // namespace fluenview
