// A calculator session for the window tests: the Qt windows of one edition over the spectrum
// engine, working in a fresh temporary directory seeded with data files, and a catcher that
// reads and dismisses the warning boxes so that no test waits on them.
#pragma once

#include <memory>
#include <string>

#include <QMessageBox>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include "calculator/control_names.h"
#include "calculator/state.h"
#include "calculator/window.h"
#include "qt/qt_controls.h"

namespace fluenview::testing {

class Session {
 public:
  // Copies the named files of data/ into the working directory before anything is built.
  Session(const editions::Edition& edition, const QStringList& dataFiles);
  ~Session();

  // Runs the window's load reaction, then shows it.
  void Start();

  QtControls& Ui() { return *ui_; }
  calculator::CalculatorState& State() { return *state_; }
  calculator::Window& Window() { return *window_; }
  QString Path(const QString& file) const { return dir_.filePath(file); }
  QString Text(calculator::ControlName control) {
    return QString::fromStdString(ui_->Text(control));
  }
  template <typename W>
  W* Get(calculator::ControlName name) {
    return qobject_cast<W*>(ui_->Find(name));
  }
  // The user's click on a control (mouse press and release over it).
  void Click(calculator::ControlName name);
  // Replaces a box's text as the user types it.
  void Type(calculator::ControlName box, const QString& text);

 private:
  QTemporaryDir dir_;
  QString previousDir_;
  std::unique_ptr<calculator::CalculatorState> state_;
  std::unique_ptr<QtControls> ui_;
  std::unique_ptr<calculator::Window> window_;
};

// The object name of a control's widget: its design name.
inline QString NameOf(calculator::ControlName control) {
  return QString::fromUtf8(control.data(), static_cast<qsizetype>(control.size()));
}

// Dismisses every warning box as soon as it is shown, noting its text, its icon and its buttons.
class WarningCatcher {
 public:
  WarningCatcher();
  QStringList Messages;
  bool AllWarningsWithOneOk = true;

 private:
  QTimer timer_;
};

}  // namespace fluenview::testing
