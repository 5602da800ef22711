// The optional filter dialog on real widgets with the shipped material files: opening with its
// file list, the two warnings, preview, Enter from the thickness box to OK and OK by Enter,
// three filters listed in Picture1, Release, and the close control discarding the instance.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleFactory>
#include <QTest>

#include "calculator/editions/edition.h"
#include "common/text_encoding.h"
#include "qt/fonts.h"
#include "qt/tests/session.h"

using fluenview::testing::Session;
using fluenview::testing::WarningCatcher;
// The controls by their roles (calculator/control_names.h).
using namespace calculator;

namespace {

// Rows of the filter list with any dark pixel: the list line of slot s lies at y = 20 s - 12
// units of 16.875 twips, that is 9 + 22.5 (s - 1) pixels.
bool RowsHaveText(const QImage& image, int fromRow, int toRow) {
  for (int y = fromRow; y <= toRow; ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (qGray(image.pixel(x, y)) < 128) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace

class FilterDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion"))); }
  void storesThreeFiltersFromTheMaterialFiles();
  void closeControlDiscardsTheInstance();
  void reopenedDialogComesBackWhereItWas();
  void shippedMaterialsFitTheListAndTheDialog_data();
  void shippedMaterialsFitTheListAndTheDialog();
};

void FilterDialogTest::storesThreeFiltersFromTheMaterialFiles() {
  Session s(editions::English(), {"Mus-KV.dat", "Al.ele", "Cu.ele", "Water.mix", "Phantom.dat"});
  s.Start();
  s.Click(kSettingButton);
  QWidget* dialog = s.Ui().DialogWindow();
  QVERIFY(dialog != nullptr && dialog->isVisible());
  QCOMPARE(dialog->windowTitle(), QStringLiteral("Optional filter"));
  QCOMPARE(dialog->size(), QSize(369, 171));  // 5535 x 2565 twips
  auto* files = s.Get<QListWidget>(kMaterialFileList);
  QStringList names;
  for (int i = 0; i < files->count(); ++i) {
    names << files->item(i)->text();
  }
  QCOMPARE(names, (QStringList{"Al.ele", "Cu.ele", "Water.mix"}));
  QCOMPARE(s.Get<QLabel>(kMaterialNameLabel)->text(), QString());
  QCOMPARE(s.Text(kFilterThicknessBox), QString());
  QCOMPARE(dialog->focusWidget(), files);

  {
    WarningCatcher catcher;
    s.Type(kFilterThicknessBox, "1");
    s.Click(kDialogOkButton);  // no file selected
    files->setCurrentRow(0);   // the user picks Al.ele
    s.Type(kFilterThicknessBox, "");
    s.Click(kDialogOkButton);  // no thickness
    QCOMPARE(catcher.Messages, (QStringList{" Select filter ", " Input filter thickness "}));
    QVERIFY(catcher.AllWarningsWithOneOk);
  }
  QCOMPARE(s.State().Filters.Count(), 0);
  QCOMPARE(s.Get<QLabel>(kMaterialNameLabel)->text(), QStringLiteral("Al"));

  // Enter in the empty box does nothing; after "2.5" it moves to OK, and Enter presses OK.
  auto* thickness = s.Get<QLineEdit>(kFilterThicknessBox);
  thickness->setFocus();
  QTest::keyClick(thickness, Qt::Key_Return);
  QCOMPARE(dialog->focusWidget(), thickness);
  QTest::keyClicks(thickness, "2.5");
  QTest::keyClick(thickness, Qt::Key_Return);
  QCOMPARE(dialog->focusWidget(), s.Ui().Find(kDialogOkButton));
  QTest::keyClick(s.Ui().Find(kDialogOkButton), Qt::Key_Return);
  QVERIFY(!dialog->isVisible());
  QCOMPARE(s.State().Filters.Count(), 1);
  QCOMPARE(s.State().Filters.Slot(1).Name, std::string("Al"));
  QCOMPARE(s.State().Filters.Slot(1).Thickness, 0.25);

  // Two more: copper, then water; the selection survives the hiding.
  for (const auto& [row, mm] : {std::pair{1, "0.1"}, std::pair{2, "10"}}) {
    s.Click(kSettingButton);
    QCOMPARE(s.Get<QLabel>(kMaterialNameLabel)->text(), QString());
    files->setCurrentRow(row);
    s.Type(kFilterThicknessBox, mm);
    s.Click(kDialogOkButton);
  }
  QCOMPARE(s.State().Filters.Count(), 3);
  QCOMPARE(s.State().Filters.Slot(3).Name, std::string("Water"));
  QVERIFY(!s.Get<QPushButton>(kSettingButton)->isEnabled());
  const QImage list = s.Ui().Picture(kFilterList)->Image();
  QVERIFY(RowsHaveText(list, 9, 20) && RowsHaveText(list, 31, 42) && RowsHaveText(list, 54, 65));

  // The filters act on the next calculation: the aluminium HVL rises with them.
  s.Click(kCalculateButton);
  const double filtered = s.Text(kAluminumHvlBox).toDouble();
  s.Click(kReleaseButton);  // Release
  QVERIFY(s.Get<QPushButton>(kSettingButton)->isEnabled());
  QVERIFY(!RowsHaveText(s.Ui().Picture(kFilterList)->Image(), 0, 76));
  s.Click(kCalculateButton);
  QVERIFY(s.Text(kAluminumHvlBox).toDouble() < filtered);
}

void FilterDialogTest::closeControlDiscardsTheInstance() {
  Session s(editions::Japanese(), {"Mus-KV.dat", "Al.ele"});
  s.Start();
  s.Click(kSettingButton);
  QCOMPARE(s.Ui().DialogWindow()->windowTitle(), QStringLiteral("任意フィルター設定"));
  QCOMPARE(s.Get<QLabel>("Form1.Label4")->text(), QStringLiteral("材質"));
  s.Get<QListWidget>(kMaterialFileList)->setCurrentRow(0);
  s.Ui().DialogWindow()->close();
  QVERIFY(s.Ui().DialogWindow() == nullptr);
  QVERIFY(!s.Ui().Ended());
  QTest::qWait(1);  // the old instance is deleted by the event loop

  // A new instance with a fresh list and no selection.
  s.Click(kSettingButton);
  QVERIFY(s.Ui().DialogWindow()->isVisible());
  QVERIFY(s.Get<QListWidget>(kMaterialFileList)->selectedItems().isEmpty());
  WarningCatcher catcher;
  s.Type(kFilterThicknessBox, "1");
  s.Click(kDialogOkButton);
  QCOMPARE(catcher.Messages, QStringList{QStringLiteral("フィルター材質が未選択です。")});
}

QTEST_MAIN(FilterDialogTest)
#include "tst_filter_dialog.moc"

// Hidden by Cancel or OK and opened again, the dialog comes back where the user left it (a
// window manager may frame it anew, which must not send it back to the centre).
void FilterDialogTest::reopenedDialogComesBackWhereItWas() {
  Session s(editions::English(), {"Mus-KV.dat", "Al.ele"});
  s.Start();
  auto open = [&s] {
    s.Click(kSettingButton);
    QVERIFY(QTest::qWaitForWindowExposed(s.Ui().DialogWindow()));
    QTest::qWait(200);  // the window manager frames it
  };
  open();
  QWidget* dialog = s.Ui().DialogWindow();
  const QPoint moved = dialog->pos() + QPoint(-150, 90);
  dialog->move(moved);  // the user drags it aside
  QTest::qWait(100);
  s.Click(kDialogCancelButton);
  QVERIFY(!dialog->isVisible());
  open();
  QCOMPARE(dialog->pos(), moved);
  s.Get<QListWidget>(kMaterialFileList)->setCurrentRow(0);
  s.Type(kFilterThicknessBox, "1");
  s.Click(kDialogOkButton);
  QCOMPARE(s.State().Filters.Count(), 1);
  open();
  QCOMPARE(dialog->pos(), moved);
}

void FilterDialogTest::shippedMaterialsFitTheListAndTheDialog_data() {
  QTest::addColumn<QString>("edition");
  QTest::newRow("en") << "en";
  QTest::newRow("ja") << "ja";
}

// Every shipped material: its file name shows whole in the dialog's list (no horizontal scroll
// bar), and its name line, drawn at x = 2 units of the filter list, ends before the thickness
// column at x = 90 units.
void FilterDialogTest::shippedMaterialsFitTheListAndTheDialog() {
  QFETCH(QString, edition);
  const editions::Edition& e =
      edition == QLatin1String("ja") ? editions::Japanese() : editions::English();
  const QStringList materials =
      QDir(QStringLiteral(DATA_DIR)).entryList({QStringLiteral("*.ele"), QStringLiteral("*.mix")});
  QVERIFY(materials.size() >= 20);
  Session s(e, QStringList{"Mus-KV.dat"} + materials);
  s.Start();
  s.Click(kSettingButton);
  auto* files = s.Get<QListWidget>(kMaterialFileList);
  QCOMPARE(files->count(), materials.size());
  QCOMPARE(files->horizontalScrollBar()->maximum(), 0);

  const editions::ControlLayout* list = editions::LayoutOf(e, std::string(kFilterList));
  const QFontMetricsF metrics(fluenview::DesignFont(list->TextFont));
  const double pixels_per_unit = list->TwipsPerUnitX / 15.0;
  for (const QString& material : materials) {
    QFile file(s.Path(material));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray line = file.readLine();
    while (line.endsWith('\n') || line.endsWith('\r'))
      line.chop(1);
    const QString name = QString::fromStdString(common::DecodeForDisplay(line.toStdString()));
    const double end = 2 + metrics.horizontalAdvance(name) / pixels_per_unit;
    QVERIFY2(end < 88, qPrintable(material + ": '" + name + "' ends at " + QString::number(end)));
  }
}
