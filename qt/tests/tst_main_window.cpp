// The main window on real widgets: its design state at start-up in both editions, a
// calculation through the user's clicks, the matching warning, the cursor under the mouse and
// the arrow keys seen by key preview, the controls below the client area, the Japanese texts
// and exchange-file header, and a start-up without the attenuation table.
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStyleFactory>
#include <QTest>

#include "calculator/editions/edition.h"
#include "qt/fonts.h"
#include "qt/tests/session.h"

using fluenview::testing::NameOf;
using fluenview::testing::Session;
using fluenview::testing::WarningCatcher;
// The controls by their roles (calculator/control_names.h).
using namespace calculator;

namespace {

const editions::Edition* EditionNamed(const QString& code) {
  return code == QLatin1String("ja") ? &editions::Japanese() : &editions::English();
}

int CountPixels(const QImage& image, QColor color) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      count += image.pixelColor(x, y) == color ? 1 : 0;
    }
  }
  return count;
}

// A mouse move over a widget without buttons, as the window system reports it.
void MoveMouse(QWidget* widget, QPoint at) {
  QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(widget->mapToGlobal(at)), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &move);
}

}  // namespace

class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion"))); }

  void startUpState_data();
  void startUpState();
  void englishWindowShowsNoJapaneseText();
  void calculateWritesTheFileAndFillsTheHvlBoxes();
  void matchingWarnsWithoutMeasuredHvlThenMatches();
  void cursorFollowsTheMouseAndTheArrowKeys();
  void boxesShowTheirTextFromTheFirstCharacter();
  void readoutShowsEveryValueWhole_data();
  void readoutShowsEveryValueWhole();
  void tabIntoTheQuantityGroupLandsOnTheSelectedOption_data();
  void tabIntoTheQuantityGroupLandsOnTheSelectedOption();
  void captionsDrawWhole_data();
  void captionsDrawWhole();
  void windowsAreCentredWithTheirFrame();
  void hiddenControlsKeepTheirStates();
  void japaneseCaptionsAndShiftJisHeader();
  void missingAttenuationTableEndsTheProgram();
  void closingTheMainWindowEndsTheProgramWithTheDialogLoaded();
};

void MainWindowTest::startUpState_data() {
  QTest::addColumn<QString>("edition");
  QTest::addColumn<int>("clientHeight");
  QTest::newRow("en") << "en" << 656;  // 9840 twips
  QTest::newRow("ja") << "ja" << 657;  // 9855 twips
}

void MainWindowTest::startUpState() {
  QFETCH(QString, edition);
  QFETCH(int, clientHeight);
  Session s(*EditionNamed(edition), {"Mus-KV.dat"});
  s.Start();

  QWidget* form = s.Ui().MainWindow();
  QCOMPARE(form->size(), QSize(967, clientHeight));
  QCOMPARE(form->minimumSize(), form->maximumSize());
  QVERIFY(!(form->windowFlags() & Qt::WindowMaximizeButtonHint));
  QVERIFY(!(form->windowFlags() & Qt::WindowMinimizeButtonHint));
  QCOMPARE(form->windowTitle(), QStringLiteral(" X-ray spectrum by Tucker's formula "));

  const std::pair<ControlName, const char*> texts[] = {
      {kTubeVoltageBox, "100"}, {kInherentFilterBox, "2.5"}, {kAluminumFilterBox, "0"},
      {kCopperFilterBox, "0"},  {kTargetAngleBox, "12"},     {kMeasuredHvlBox, ""},
      {kCursorEnergyBox, ""},   {kCursorValueBox, ""},
  };
  for (const auto& [box, text] : texts) {
    QCOMPARE(s.Text(box), QString::fromLatin1(text));
  }
  QVERIFY(!s.Get<QPushButton>(kOkButton)->isEnabled());
  QVERIFY(!s.Get<QCheckBox>(kMatchingCheck)->isEnabled());
  QVERIFY(!s.Get<QCheckBox>(kMatchingCheck)->isChecked());
  for (ControlName option :
       {kRedOption, kConstantPotentialOption, kPhotonNumberOption, kMeasuredInAluminumOption}) {
    QVERIFY2(s.Get<QRadioButton>(option)->isChecked(), std::string(option).c_str());
  }
  QVERIFY(!s.Get<QRadioButton>(kMeasuredInCopperOption)->isChecked());

  // The graph: a picture of 10935 x 6375 twips at (240, 240) with an inner area of 725 x 421
  // pixels, the empty axes drawn before the window was shown, the cursor lines hidden.
  fluenview::PictureBox* graph = s.Ui().Picture(kGraph);
  QCOMPARE(graph->geometry(), QRect(16, 16, 729, 425));
  QCOMPARE(graph->Image().size(), QSize(725, 421));
  QVERIFY(CountPixels(graph->Image(), QColor(128, 128, 128)) > 1000);  // grid
  QVERIFY(CountPixels(graph->Image(), Qt::black) > 1000);              // frame and texts
  QVERIFY(!graph->OverlayVisible(0));
  QVERIFY(!graph->OverlayVisible(1));
  QCOMPARE(s.Get<QLabel>(kReadoutCaption)->text(),
           QString::fromStdString(EditionNamed(edition)->QuantityCaption[1]));

  // Colours of the design: light yellow buttons and readouts, red copper HVL.
  QCOMPARE(s.Get<QPushButton>(kCalculateButton)->palette().color(QPalette::Button),
           QColor(0xFF, 0xFF, 0xC0));
  QCOMPARE(s.Get<QLineEdit>(kCopperHvlBox)->palette().color(QPalette::Text), QColor(0xFF, 0, 0));
  QCOMPARE(s.Get<QLineEdit>(kCursorEnergyBox)->palette().color(QPalette::Base),
           QColor(0xFF, 0xFF, 0xC0));

  // The tab order of the design, starting on the graph, which has the focus.
  const std::vector<std::string>& order =
      editions::WindowLayoutOf(*EditionNamed(edition), std::string(kMainWindow))->TabOrder;
  QCOMPARE(form->focusWidget(), s.Ui().Find(kGraph));
  for (std::size_t i = 1; i < order.size(); ++i) {
    QWidget* next = s.Ui().Find(order[i - 1])->nextInFocusChain();
    while (next->focusPolicy() == Qt::NoFocus) {
      next = next->nextInFocusChain();
    }
    QCOMPARE(next->objectName().toStdString(), order[i]);
  }
}

void MainWindowTest::englishWindowShowsNoJapaneseText() {
  Session s(editions::English(), {"Mus-KV.dat"});
  s.Start();
  QWidget* form = s.Ui().MainWindow();
  const QRect client = form->rect();
  int checked = 0;
  for (QWidget* widget : form->findChildren<QWidget*>()) {
    QString text;
    if (auto* label = qobject_cast<QLabel*>(widget)) {
      text = label->text();
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
      text = button->text();
    } else if (auto* frame = qobject_cast<QGroupBox*>(widget)) {
      text = frame->title();
    } else {
      continue;
    }
    const QRect onForm(widget->mapTo(form, QPoint(0, 0)), widget->size());
    const bool japanese = text.contains(QRegularExpression(QStringLiteral("[^\\x{0}-\\x{7f}]")));
    QVERIFY2(!japanese || !client.intersects(onForm), qPrintable(widget->objectName()));
    checked += japanese ? 0 : 1;
  }
  QVERIFY(checked > 40);
}

void MainWindowTest::calculateWritesTheFileAndFillsTheHvlBoxes() {
  Session s(editions::English(), {"Mus-KV.dat"});
  s.Start();
  s.Type(kTubeVoltageBox, "80");
  s.Type(kAluminumFilterBox, "1");
  s.Click(kThreePhaseOption);
  QCOMPARE(s.State().Rectification, engine::Rectification::ThreePhase12Peak);
  s.Click(kBlueOption);  // BLUE
  s.Click(kCalculateButton);

  QFile exchange(s.Path("B_FLUEN.dat"));
  QVERIFY(exchange.open(QIODevice::ReadOnly));
  const QByteArray content = exchange.readAll();
  QVERIFY(content.contains(" Tube voltage = 80 kV"));
  QVERIFY(content.contains(" 3-phase 12-peaks"));
  QVERIFY(content.contains("\r\n"));

  const QRegularExpression hvl(QStringLiteral("^\\d+\\.\\d{3}$"));
  QVERIFY2(hvl.match(s.Text(kAluminumHvlBox)).hasMatch(), qPrintable(s.Text(kAluminumHvlBox)));
  QVERIFY2(hvl.match(s.Text(kCopperHvlBox)).hasMatch(), qPrintable(s.Text(kCopperHvlBox)));
  // An 80 kV beam behind 3.5 mm Al has an aluminium HVL of a few mm.
  QVERIFY(s.Text(kAluminumHvlBox).toDouble() > 2.0 && s.Text(kAluminumHvlBox).toDouble() < 5.0);
  QVERIFY(s.Text(kCopperHvlBox).toDouble() < s.Text(kAluminumHvlBox).toDouble());
  QCOMPARE(s.Get<QLineEdit>(kAluminumHvlBox)->palette().color(QPalette::Text), QColor(0, 0, 255));

  QVERIFY(CountPixels(s.Ui().Picture(kGraph)->Image(), QColor(0, 0, 255)) > 300);
  QVERIFY(s.Get<QPushButton>(kOkButton)->isEnabled());
  QVERIFY(s.Get<QCheckBox>(kMatchingCheck)->isEnabled());
  QVERIFY(!s.Get<QRadioButton>(kExposureOption)->isEnabled());
  QCOMPARE(s.Ui().MainWindow()->focusWidget(), s.Ui().Find(kCalculateButton));
}

void MainWindowTest::matchingWarnsWithoutMeasuredHvlThenMatches() {
  Session s(editions::English(), {"Mus-KV.dat"});
  s.Start();
  s.Click(kCalculateButton);
  s.Click(kMatchingCheck);
  QCOMPARE(s.State().MatchingMode, true);
  QCOMPARE(s.Get<QLineEdit>(kInherentFilterBox)->palette().color(QPalette::Base),
           QColor(255, 255, 192));
  QCOMPARE(s.Ui().MainWindow()->focusWidget(), s.Ui().Find(kMeasuredHvlBox));

  const QString before = s.Text(kAluminumHvlBox);
  {
    WarningCatcher catcher;
    s.Click(kCalculateButton);
    QCOMPARE(catcher.Messages, QStringList{QStringLiteral(" input the measured HVL ")});
    QVERIFY(catcher.AllWarningsWithOneOk);
  }
  QCOMPARE(s.Text(kAluminumHvlBox), before);

  // 3 mm Al measured: the matched inherent filtration gives that HVL.
  s.Type(kMeasuredHvlBox, "3");
  s.Click(kCalculateButton);
  QVERIFY(QRegularExpression(QStringLiteral("^\\d+\\.\\d{3}$"))
              .match(s.Text(kInherentFilterBox))
              .hasMatch());
  QVERIFY(s.Text(kInherentFilterBox) != QLatin1String("2.5"));
  QVERIFY2(qAbs(s.Text(kAluminumHvlBox).toDouble() - 3.0) < 0.01,
           qPrintable(s.Text(kAluminumHvlBox)));
}

void MainWindowTest::cursorFollowsTheMouseAndTheArrowKeys() {
  Session s(editions::English(), {"Mus-KV.dat"});
  s.Start();
  fluenview::PictureBox* graph = s.Ui().Picture(kGraph);
  // Before any spectrum the mouse shows nothing.
  MoveMouse(graph, graph->InnerOrigin() + graph->ToPixels(QPointF(2000, 1000)));
  QVERIFY(!graph->OverlayVisible(0));

  s.Click(kCalculateButton);
  const QImage plotted = graph->Image();
  // 1000 + 15 k units for bin k: the pixel column of x = 2500 units holds bin 100 (50 keV).
  MoveMouse(graph, graph->InnerOrigin() + graph->ToPixels(QPointF(2500, 1000)));
  QVERIFY(graph->OverlayVisible(0) && graph->OverlayVisible(1));
  const double energy = s.Text(kCursorEnergyBox).toDouble();
  QVERIFY2(qAbs(energy - 50.0) <= 0.5, qPrintable(s.Text(kCursorEnergyBox)));
  QVERIFY(!s.Text(kCursorValueBox).isEmpty());
  QCOMPARE(graph->Image(), plotted);  // the cursor lines lie over the image

  // Key preview: the window sees the arrow keys whatever control has the focus (the focused
  // control still gets them: a button passes the focus on).
  QWidget* form = s.Ui().MainWindow();
  QCOMPARE(form->focusWidget(), s.Ui().Find(kCalculateButton));
  QTest::keyClick(form->focusWidget(), Qt::Key_Right);
  QCOMPARE(s.Text(kCursorEnergyBox).toDouble(), energy + 0.5);
  QTest::keyClick(form->focusWidget(), Qt::Key_Left);
  QTest::keyClick(form->focusWidget(), Qt::Key_Left);
  QCOMPARE(s.Text(kCursorEnergyBox).toDouble(), energy - 0.5);
  s.Ui().Find(kCopperFilterBox)->setFocus();
  QTest::keyClick(s.Ui().Find(kCopperFilterBox), Qt::Key_Right);
  QCOMPARE(s.Text(kCursorEnergyBox).toDouble(), energy);
  QTest::keyClick(s.Ui().Find(kCopperFilterBox), Qt::Key_A);  // any other key: nothing
  QCOMPARE(s.Text(kCursorEnergyBox).toDouble(), energy);
  // The graph ignores the key, which then travels up to the window: still one step.
  s.Ui().Find(kGraph)->setFocus();
  QTest::keyClick(s.Ui().Find(kGraph), Qt::Key_Right);
  QCOMPARE(s.Text(kCursorEnergyBox).toDouble(), energy + 0.5);
  QCOMPARE(graph->Image(), plotted);

  // Outside the frame the cursor goes away.
  MoveMouse(graph, graph->InnerOrigin() + graph->ToPixels(QPointF(500, 1000)));
  QVERIFY(!graph->OverlayVisible(0));
  QCOMPARE(s.Text(kCursorEnergyBox), QString());
}

// True when the box's text is wider than the box and it shows from its first character.
bool ShowsTheStartOfAWideText(QLineEdit* box) {
  const int room = box->contentsRect().width();
  return box->fontMetrics().horizontalAdvance(box->text()) > room && box->cursorPosition() == 0 &&
         box->inputMethodQuery(Qt::ImCursorRectangle).toRect().left() < room / 4;
}

void MainWindowTest::boxesShowTheirTextFromTheFirstCharacter() {
  Session s(editions::English(), {"Mus-KV.dat"});
  s.Start();
  // Every box the program writes but the readout (which fits the text to itself, below), the
  // dialog's included.
  s.Click(kSettingButton);
  const QString wide = QStringLiteral("12345678.123456789");
  for (ControlName box : {kTubeVoltageBox, kInherentFilterBox, kCopperHvlBox, kAluminumHvlBox,
                          kMeasuredHvlBox, kFilterThicknessBox}) {
    s.Ui().SetText(box, wide.toStdString());
    QVERIFY2(ShowsTheStartOfAWideText(s.Get<QLineEdit>(box)), std::string(box).c_str());
  }
  // The dialog's name box centres a name that fits and starts a longer one at its left edge.
  auto* name = s.Get<QLabel>(kMaterialNameLabel);
  s.Ui().SetCaption(kMaterialNameLabel, "Al");
  QCOMPARE(name->alignment(), Qt::AlignCenter);
  s.Ui().SetCaption(kMaterialNameLabel, "A material name far too long for the box");
  QCOMPARE(name->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
}

// Where the box draws its caret (the left edge of the caret's rectangle) before the first and
// after the last character of its text, and before the first of no text at all. A box scrolls its
// text to keep the caret in view: a text that shows whole has the caret after it exactly its
// width from the start, which stays where the caret of an empty box is.
struct Carets {
  int AtStart;
  int AtEnd;
  int InEmptyBox;
};
Carets CaretsOf(QLineEdit* box) {
  auto caretAt = [box](bool end) {
    end ? box->end(false) : box->home(false);
    box->grab();  // the box scrolls its text as it draws it
    return box->inputMethodQuery(Qt::ImCursorRectangle).toRect().left();
  };
  const QString text = box->text();
  const int atEnd = caretAt(true);
  const int atStart = caretAt(false);
  box->setText(QString());
  const int inEmptyBox = caretAt(false);
  box->setText(text);
  box->home(false);
  return {atStart, atEnd, inEmptyBox};
}

void MainWindowTest::readoutShowsEveryValueWhole_data() {
  QTest::addColumn<QString>("edition");
  QTest::newRow("en") << "en";
  QTest::newRow("ja") << "ja";
}

// The readout boxes show the value of any bin whole, however far a spectrum drawn on a
// reference's scale rises above it: the text stays as formatted and the box as designed; a value
// wider than the box at the design font is drawn smaller and narrower. A text too wide even for
// the smallest readable glyphs starts at its first character and is whole in the tooltip.
void MainWindowTest::readoutShowsEveryValueWhole() {
  QFETCH(QString, edition);
  Session s(*EditionNamed(edition), {"Mus-KV.dat"});
  s.Start();
  auto* value = s.Get<QLineEdit>(kCursorValueBox);
  const QFont design = value->font();
  const QRect designed = value->geometry();
  auto showsWhole = [](QLineEdit* box) {
    const Carets caret = CaretsOf(box);
    return caret.AtStart == caret.InEmptyBox &&
           caret.AtEnd - caret.AtStart == box->fontMetrics().horizontalAdvance(box->text()) &&
           box->toolTip().isEmpty();
  };
  // A faint reference spectrum (20 kV behind 30 mm Al), then one at 150 kV on its scale: the
  // readout at the K lines has more than twenty digits.
  s.Get<QCheckBox>(kReferenceCheck)->setChecked(true);
  s.Type(kTubeVoltageBox, "20");
  s.Type(kInherentFilterBox, "30");
  s.Click(kCalculateButton);
  s.Type(kTubeVoltageBox, "150");
  s.Type(kInherentFilterBox, "2.5");
  s.Click(kCalculateButton);
  fluenview::PictureBox* graph = s.Ui().Picture(kGraph);
  MoveMouse(graph, graph->InnerOrigin() + graph->ToPixels(QPointF(1000 + 15 * 119, 1000)));
  QVERIFY2(s.Text(kCursorValueBox).size() > 20, qPrintable(s.Text(kCursorValueBox)));
  QVERIFY2(showsWhole(value), qPrintable(s.Text(kCursorValueBox)));
  QVERIFY2(showsWhole(s.Get<QLineEdit>(kCursorEnergyBox)), qPrintable(s.Text(kCursorEnergyBox)));

  for (const char* text : {"78124.374", "1234567.891", "100.000", "0.5", "150.0"}) {
    for (ControlName box : {kCursorEnergyBox, kCursorValueBox}) {
      s.Ui().SetText(box, text);
      QCOMPARE(s.Text(box), QLatin1String(text));
      QVERIFY2(showsWhole(s.Get<QLineEdit>(box)),
               qPrintable(QLatin1String(text) + " in " + QString::fromStdString(std::string(box))));
    }
  }
  // A value that fits at the design font is drawn in it.
  QCOMPARE(value->font(), design);
  QCOMPARE(value->geometry(), designed);
  const QString huge = QStringLiteral("123456789012345678901234567890.000");
  s.Ui().SetText(kCursorValueBox, huge.toStdString());
  const Carets caret = CaretsOf(value);
  QCOMPARE(caret.AtStart, caret.InEmptyBox);
  QVERIFY(caret.AtEnd - caret.AtStart < value->fontMetrics().horizontalAdvance(huge));
  QCOMPARE(value->cursorPosition(), 0);
  QCOMPARE(value->toolTip(), huge);
}

void MainWindowTest::tabIntoTheQuantityGroupLandsOnTheSelectedOption_data() {
  QTest::addColumn<QString>("edition");
  QTest::newRow("en") << "en";
  QTest::newRow("ja") << "ja";
}

// The display-quantity group lies below the visible client area: the keyboard is the only way
// into it. Shift+Tab from the box after it and Tab from the control before it land on its
// selected option, whichever it is.
void MainWindowTest::tabIntoTheQuantityGroupLandsOnTheSelectedOption() {
  QFETCH(QString, edition);
  Session s(*EditionNamed(edition), {"Mus-KV.dat"});
  s.Start();
  QWidget* form = s.Ui().MainWindow();
  // The control that has the focus after the key, pressed on `from`.
  auto focusAfter = [&s, form](ControlName from, Qt::Key key) {
    QWidget* start = s.Ui().Find(from);
    start->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(start, key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
    return form->focusWidget() != nullptr ? form->focusWidget()->objectName() : QString();
  };
  QCOMPARE(focusAfter(kCopperHvlBox, Qt::Key_Backtab), NameOf(kPhotonNumberOption));
  QCOMPARE(focusAfter(kReferenceCheck, Qt::Key_Tab), NameOf(kPhotonNumberOption));
  // Another option selected while the focus is elsewhere (as the program selects one).
  s.Ui().Select(kExposureOption);
  QCOMPARE(focusAfter(kCopperHvlBox, Qt::Key_Backtab), NameOf(kExposureOption));
  QCOMPARE(focusAfter(kReferenceCheck, Qt::Key_Tab), NameOf(kExposureOption));
  // The down arrow chooses the next option and runs its reaction.
  QApplication::setActiveWindow(form);
  QTest::keyClick(s.Ui().Find(kExposureOption), Qt::Key_Down);
  QVERIFY(s.Get<QRadioButton>(kEnergyOption)->isChecked());
  QCOMPARE(s.State().Quantity, engine::DisplayQuantity::Energy);
  QCOMPARE(focusAfter(kCopperHvlBox, Qt::Key_Backtab), NameOf(kEnergyOption));
  // Chosen by a click.
  s.Click(kPhotonNumberOption);
  QCOMPARE(focusAfter(kReferenceCheck, Qt::Key_Tab), NameOf(kPhotonNumberOption));
}

void MainWindowTest::captionsDrawWhole_data() {
  QTest::addColumn<QString>("edition");
  QTest::newRow("en") << "en";
  QTest::newRow("ja") << "ja";
}

// Option and check box captions keep their descenders ("Constant potential", "3-phase 12-peaks"
// on 255-twip options) and stay on their designed centre line; the quantity caption of the
// readout shows whole, before the readout box that lies above it, for every quantity.
void MainWindowTest::captionsDrawWhole() {
  QFETCH(QString, edition);
  const editions::Edition& e = *EditionNamed(edition);
  Session s(e, {"Mus-KV.dat"});
  s.Start();
  QWidget* form = s.Ui().MainWindow();
  int checked = 0;
  for (QAbstractButton* button : form->findChildren<QAbstractButton*>()) {
    if (qobject_cast<QPushButton*>(button) != nullptr) {
      continue;
    }
    const std::string name = button->objectName().toStdString();
    const editions::ControlLayout* design = editions::LayoutOf(e, name);
    QVERIFY2(button->height() >= button->sizeHint().height(), name.c_str());
    const double designed_centre = (design->Top + design->Height / 2.0) / 15.0;
    QVERIFY2(qAbs(button->y() + button->height() / 2.0 - designed_centre) <= 1.0, name.c_str());
    ++checked;
  }
  QCOMPARE(checked, 16);  // Option1 ... Option14, Check1, Check2

  auto* caption = s.Get<QLabel>(kReadoutCaption);
  auto* readout = s.Get<QLineEdit>(kCursorValueBox);
  const QRect keV(s.Get<QLabel>("Label23")->mapTo(form, QPoint(0, 0)),
                  s.Get<QLabel>("Label23")->size());
  for (ControlName option : {kExposureOption, kEnergyOption, kPhotonNumberOption}) {
    s.Get<QRadioButton>(option)->click();
    const QRect shown(caption->mapTo(form, QPoint(0, 0)), caption->size());
    QVERIFY2(caption->width() >= caption->sizeHint().width(), std::string(option).c_str());
    QVERIFY2(!shown.intersects(readout->geometry()), std::string(option).c_str());
    QVERIFY2(shown.left() > keV.right(), std::string(option).c_str());
  }
  // The readout box stays above the graph that holds the caption.
  QVERIFY(form->children().indexOf(readout) > form->children().indexOf(s.Ui().Find(kGraph)));
}

void MainWindowTest::windowsAreCentredWithTheirFrame() {
  // A window manager's frame of 2 pixels with a 30-pixel title bar: the frame is centred.
  QCOMPARE(fluenview::CentredFrameTopLeft(QRect(0, 0, 1920, 1050), QSize(967, 656),
                                          QMargins(2, 30, 2, 2)),
           QPoint(474, 181));
  QCOMPARE(fluenview::CentredFrameTopLeft(QRect(100, 20, 1000, 700), QSize(369, 171), QMargins()),
           QPoint(415, 284));
  // Both windows as shown: the offscreen platform gives them a frame of 2 pixels all round
  // (centring the client area alone would leave the frame 2 or 3 pixels off).
  Session s(editions::English(), {"Mus-KV.dat"});
  s.Start();
  s.Click(kSettingButton);
  for (QWidget* window : {s.Ui().MainWindow(), s.Ui().DialogWindow()}) {
    const QPoint offset =
        window->frameGeometry().center() - window->screen()->availableGeometry().center();
    QVERIFY2(offset.manhattanLength() <= 1, qPrintable(window->objectName()));
  }
}

void MainWindowTest::hiddenControlsKeepTheirStates() {
  Session s(editions::English(), {"Mus-KV.dat"});
  s.Start();
  QWidget* form = s.Ui().MainWindow();
  for (ControlName name : {ControlName("Frame3"), kReferenceCheck}) {
    QWidget* widget = s.Ui().Find(name);
    QVERIFY(widget->isVisible());
    QVERIFY2(widget->mapTo(form, QPoint(0, 0)).y() >= form->height(), std::string(name).c_str());
  }
  // Reached as the user would (the keyboard or a click): exposure and a reference request.
  s.Click(kExposureOption);
  QCOMPARE(s.State().Quantity, engine::DisplayQuantity::Exposure);
  QCOMPARE(s.Get<QLabel>(kReadoutCaption)->text(), QStringLiteral("Relative exposure"));
  s.Click(kReferenceCheck);
  QVERIFY(s.Get<QCheckBox>(kReferenceCheck)->isChecked());

  form->hide();
  form->show();
  QVERIFY(s.Get<QRadioButton>(kExposureOption)->isChecked());
  QVERIFY(s.Get<QCheckBox>(kReferenceCheck)->isChecked());

  s.Click(kCalculateButton);
  QCOMPARE(s.State().Reference, calculator::ReferenceState::Captured);
  QVERIFY(!s.Get<QCheckBox>(kReferenceCheck)->isChecked());
  QVERIFY(!s.Get<QCheckBox>(kReferenceCheck)->isEnabled());
  QVERIFY(!s.Get<QRadioButton>(kPhotonNumberOption)->isEnabled());
  s.Click(kClearResetButton);
  QVERIFY(s.Get<QCheckBox>(kReferenceCheck)->isEnabled());
  QVERIFY(s.Get<QRadioButton>(kExposureOption)->isChecked());
  QCOMPARE(s.State().Reference, calculator::ReferenceState::None);
}

void MainWindowTest::japaneseCaptionsAndShiftJisHeader() {
  Session s(editions::Japanese(), {"Mus-KV.dat"});
  s.Start();
  QCOMPARE(s.Get<QPushButton>(kCalculateButton)->text(), QStringLiteral("スペクトル計算・表示"));
  QCOMPARE(s.Get<QCheckBox>(kMatchingCheck)->text(), QStringLiteral("実測HVLに合致させる"));
  QCOMPARE(s.Get<QLabel>("Label1(2)")->text(), QStringLiteral("照 射 条 件"));
  QCOMPARE(s.Get<QLabel>(kReadoutCaption)->text(), QStringLiteral("相対光子数"));
  QVERIFY(s.Ui().Find("Label12") == nullptr);
  QCOMPARE(s.Get<QPushButton>(kCalculateButton)->font().family(), QStringLiteral("IPAGothic"));
  QCOMPARE(s.Get<QCheckBox>(kMatchingCheck)->geometry(), QRect(776, 144, 169, 33));

  s.Click(kCalculateButton);
  QFile exchange(s.Path("B_FLUEN.dat"));
  QVERIFY(exchange.open(QIODevice::ReadOnly));
  const QByteArray content = exchange.readAll();
  // " 定電圧" (constant potential) in code page 932.
  QVERIFY(content.contains(QByteArray::fromHex("2092e8936488b3")));
  QVERIFY(!content.contains(QStringLiteral("定電圧").toUtf8()));

  WarningCatcher catcher;
  s.Click(kMatchingCheck);
  s.Click(kCalculateButton);
  QCOMPARE(catcher.Messages, QStringList{QStringLiteral("実測半価層を入力して下さい")});
}

void MainWindowTest::missingAttenuationTableEndsTheProgram() {
  Session s(editions::English(), {});
  WarningCatcher catcher;
  s.Start();
  QVERIFY(s.Ui().Ended());
  QCOMPARE(catcher.Messages.size(), 1);
  QVERIFY2(catcher.Messages.front().contains(QStringLiteral("Mus-KV.dat")),
           qPrintable(catcher.Messages.front()));
  QVERIFY(!s.Ui().MainWindow()->isVisible());
}

void MainWindowTest::closingTheMainWindowEndsTheProgramWithTheDialogLoaded() {
  Session s(editions::English(), {"Mus-KV.dat", "Al.ele"});
  s.Start();
  s.Click(kSettingButton);
  QVERIFY(s.Ui().DialogWindow()->isVisible());
  s.Ui().MainWindow()->close();
  QVERIFY(s.Ui().Ended());
  QVERIFY(!s.Ui().DialogWindow()->isVisible());
  // Nothing reacts any more.
  s.Ui().Find(kCalculateButton)->setEnabled(true);
  QTest::mouseClick(s.Ui().Find(kCalculateButton), Qt::LeftButton);
  QVERIFY(!QFile::exists(s.Path("B_FLUEN.dat")));
}

QTEST_MAIN(MainWindowTest)
#include "tst_main_window.moc"
