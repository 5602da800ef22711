// Renders the windows of both editions to PNG files for the documentation: each main window
// after two calculations (red, then blue with an aluminium filter) with the cursor on a bin,
// and each optional filter dialog with a file picked. Works in a temporary directory seeded
// from data/. Usage: fluenview-render OUTPUT_DIR (run it on the offscreen platform).
#include <cstdio>
#include <memory>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleFactory>
#include <QTemporaryDir>

#include "calculator/main_window.h"
#include "calculator/state.h"
#include "calculator/window.h"
#include "qt/qt_controls.h"

namespace {

bool Render(const editions::Edition& edition, const QString& outputDir) {
  QTemporaryDir work;
  for (const char* file : {"Mus-KV.dat", "Al.ele", "Cu.ele", "Water.mix", "PMMA.mix"}) {
    QFile::copy(QStringLiteral(DATA_DIR "/") + file, work.filePath(file));
  }
  const QString previous = QDir::currentPath();
  QDir::setCurrent(work.path());

  auto state = std::make_unique<calculator::CalculatorState>();
  fluenview::QtControls ui(edition);
  calculator::Window window{*state, ui, edition, calculator::SpectrumEngine()};
  ui.Attach(window);
  calculator::OnMainWindowLoad(window);
  ui.ShowMainWindow();

  auto click = [&ui](const char* name) { static_cast<QAbstractButton*>(ui.Find(name))->click(); };
  click("Command1");
  static_cast<QLineEdit*>(ui.Find("Text1"))->setText(QStringLiteral("80"));
  click("Option2");
  click("Command4");
  auto* files = static_cast<QListWidget*>(ui.Find("Form1.File1"));
  files->setCurrentRow(0);
  static_cast<QLineEdit*>(ui.Find("Form1.Text2"))->setText(QStringLiteral("1"));
  click("Form1.Command1");
  click("Command1");
  fluenview::PictureBox* graph = ui.Picture("Picture3");
  const QPoint at = graph->InnerOrigin() + graph->ToPixels(QPointF(2000, 1200));
  QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(graph->mapToGlobal(at)), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(graph, &move);
  QCoreApplication::processEvents();
  const QString code = QString::fromLatin1(edition.Code);
  bool ok = ui.MainWindow()->grab().save(outputDir + "/fluenview-" + code + "-main.png");

  click("Command4");
  files->setCurrentRow(1);
  static_cast<QLineEdit*>(ui.Find("Form1.Text2"))->setText(QStringLiteral("0.2"));
  QCoreApplication::processEvents();
  ok = ui.DialogWindow()->grab().save(outputDir + "/fluenview-" + code + "-dialog.png") && ok;
  QDir::setCurrent(previous);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  if (argc != 2) {
    std::fprintf(stderr, "usage: fluenview-render OUTPUT_DIR\n");
    return 2;
  }
  const QString outputDir = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
  QDir().mkpath(outputDir);
  if (!Render(editions::English(), outputDir) || !Render(editions::Japanese(), outputDir)) {
    std::fprintf(stderr, "fluenview-render: could not write the images to %s\n", argv[1]);
    return 1;
  }
  return 0;
}
