// Renders the windows of both editions to PNG files for the documentation. Each main window shows
// the exposure spectra of two calculations: a faint reference (red, 30 kV behind 2 mm Al) and a
// 100 kV spectrum (blue) behind two optional filters, drawn on the reference's scale, with the
// cursor on a bin whose readout is wider than its box at the design font; the filter list holds
// the two longest shipped material names. Each optional filter dialog lists every shipped
// material file, one picked and its name previewed. Works in a temporary directory seeded from
// data/. Usage: fluenview-render OUTPUT_DIR (run it on the offscreen platform).
#include <cstdio>
#include <memory>

#include <QApplication>
#include <QCheckBox>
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
  const QDir data(QStringLiteral(DATA_DIR));
  QStringList files = data.entryList({QStringLiteral("*.ele"), QStringLiteral("*.mix")});
  files << QStringLiteral("Mus-KV.dat");
  for (const QString& file : files) {
    QFile::copy(data.filePath(file), work.filePath(file));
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
  auto type = [&ui](const char* box, const char* text) {
    static_cast<QLineEdit*>(ui.Find(box))->setText(QString::fromLatin1(text));
  };
  // The dialog's file list exists once the dialog has been opened.
  auto pick = [&ui](const char* file) {
    auto* list = static_cast<QListWidget*>(ui.Find("Form1.File1"));
    list->setCurrentItem(list->findItems(QString::fromLatin1(file), Qt::MatchExactly).value(0));
    list->scrollToTop();
  };
  auto add_filter = [&](const char* file, const char* thickness) {
    click("Command4");
    pick(file);
    type("Form1.Text2", thickness);
    click("Form1.Command1");
  };
  // The reference: a faint spectrum whose maximum scales the later ones.
  click("Option11");  // exposure
  click("Check1");
  type("Text1", "30");
  type("Text3", "2");
  click("Command1");
  add_filter("Adipose.mix", "10");
  add_filter("Breast.mix", "10");
  type("Text1", "100");
  type("Text3", "0");
  click("Option2");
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
  pick("Adipose.mix");
  type("Form1.Text2", "0.2");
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
