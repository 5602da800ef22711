/*
 * Drives one edition's Qt windows as a user would, for the window tests. A Session seeds a
 * temporary directory, makes it current, builds the controls and window logic and attaches them;
 * Start comes before any click or typing.
 */
#include "qt/tests/session.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>

#include "calculator/main_window.h"

namespace fluenview::testing {

Session::Session(const editions::Edition& edition, const QStringList& dataFiles)
    : previousDir_(QDir::currentPath()), state_(std::make_unique<calculator::CalculatorState>()) {
  for (const QString& file : dataFiles) {
    QFile::copy(QStringLiteral(DATA_DIR "/") + file, dir_.filePath(file));
  }
  // Made current before anything is built, so every relative file the program reads or writes
  // stays in the temporary directory.
  QDir::setCurrent(dir_.path());
  ui_ = std::make_unique<QtControls>(edition);
  window_ = std::make_unique<calculator::Window>(
      calculator::Window{*state_, *ui_, edition, calculator::SpectrumEngine()});
  ui_->Attach(*window_);
}

Session::~Session() {
  ui_.reset();
  // The previous directory returns before dir_ is destroyed and deletes the temporary one.
  QDir::setCurrent(previousDir_);
}

void Session::Start() {
  calculator::OnMainWindowLoad(*window_);
  // The load reaction ends the program when start-up fails, as without Mus-KV.dat; the window then
  // stays hidden.
  if (!ui_->Ended()) {
    ui_->ShowMainWindow();
  }
}

void Session::Click(calculator::ControlName name) {
  QWidget* widget = ui_->Find(name);
  QVERIFY2(widget != nullptr, std::string(name).c_str());
  QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(6, widget->height() / 2));
}

void Session::Type(calculator::ControlName box, const QString& text) {
  auto* edit = Get<QLineEdit>(box);
  QVERIFY2(edit != nullptr, std::string(box).c_str());
  edit->setFocus();
  edit->selectAll();
  // Select all, then Delete, empties the box by key events, so typing "" clears it.
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, text);
}

WarningCatcher::WarningCatcher() {
  timer_.setInterval(5);
  // A warning box runs its own modal loop, so this 5 ms timer fires inside it.
  QObject::connect(&timer_, &QTimer::timeout, [this] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) {
      return;
    }
    Messages << box->text();
    if (box->icon() != QMessageBox::Warning || box->buttons().size() != 1 ||
        box->standardButtons() != QMessageBox::Ok) {
      AllWarningsWithOneOk = false;
    }
    box->button(QMessageBox::Ok)->click();
  });
  timer_.start();
}

}  // namespace fluenview::testing
