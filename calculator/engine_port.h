// The window as the spectrum engine sees it: an engine::WindowPort over the control operations.
#pragma once

#include <set>
#include <string>
#include <string_view>

#include "calculator/window.h"
#include "engine/window_port.h"

namespace calculator {

class EnginePort final : public engine::WindowPort {
 public:
  explicit EnginePort(Window& window) : window_(window) {}

  std::string Text(std::string_view box) override;
  void SetText(std::string_view box, const std::string& text) override;
  void ProcessPendingEvents() override;
  void PlotSpectrum(engine::SharedState& state) override;
  const engine::ExchangeHeaderLabels& HeaderLabels() override;
  void ReportFailure(const std::string& message) override;

  // What the engine did through this port, for tidying up after a failed calculation.
  bool Plotted() const { return plotted_; }
  bool Wrote(std::string_view box) const { return written_.count(std::string(box)) != 0; }

 private:
  Window& window_;
  bool plotted_ = false;
  std::set<std::string> written_;
};

}  // namespace calculator
