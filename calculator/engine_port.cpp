/*
 * Adapts the main window to engine::WindowPort: text, events, warnings and header labels pass
 * straight to the window's controls and edition, while the port records each box the engine wrote
 * and whether plotting drew anything.
 */
#include "calculator/engine_port.h"

#include "calculator/graph.h"

namespace calculator {

std::string EnginePort::Text(std::string_view box) {
  return window_.Ui.Text(box);
}

void EnginePort::SetText(std::string_view box, const std::string& text) {
  written_.insert(std::string(box));
  window_.Ui.SetText(box, text);
}

void EnginePort::ProcessPendingEvents() {
  window_.Ui.ProcessPendingEvents();
}

// plotted_ holds only the latest call's result, so a spectrum with maximum 0 sets it back to
// false.
void EnginePort::PlotSpectrum(engine::SharedState& /*state*/) {
  // The engine hands over the same record the window holds.
  plotted_ = calculator::PlotSpectrum(window_);
}

const engine::ExchangeHeaderLabels& EnginePort::HeaderLabels() {
  return window_.Edition.Header;
}

void EnginePort::ReportFailure(const std::string& message) {
  window_.Ui.ShowWarning(message);
}

}  // namespace calculator
