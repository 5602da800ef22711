// fluenview-en / fluenview-ja: the spectrum calculator's windows. The edition is fixed when the
// program is built (FLUENVIEW_EDITION_JA picks the Japanese resource set).
#include <memory>

#include <QApplication>
#include <QStyleFactory>

#include "calculator/main_window.h"
#include "calculator/state.h"
#include "calculator/window.h"
#include "qt/qt_controls.h"

namespace {

const editions::Edition& BuiltEdition() {
#ifdef FLUENVIEW_EDITION_JA
  return editions::Japanese();
#else
  return editions::English();
#endif
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // One style everywhere, so that the design's colours show on every platform theme.
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  const editions::Edition& edition = BuiltEdition();
  QApplication::setApplicationName(QStringLiteral("fluenview-%1").arg(edition.Code));

  auto state = std::make_unique<calculator::CalculatorState>();
  fluenview::QtControls ui(edition);
  calculator::Window window{*state, ui, edition, calculator::SpectrumEngine()};
  ui.Attach(window);

  calculator::OnMainWindowLoad(window);
  if (ui.Ended()) {
    // The start-up could not load its attenuation table; the warning named the file.
    return 1;
  }
  ui.ShowMainWindow();
  return QApplication::exec();
}
