// The calculator window as plain texts, for running the engine's procedures without a window
// system: boxes hold the texts the options give, events and plotting do nothing, a failure is
// kept for the caller to print.
#pragma once

#include <map>
#include <string>

#include "engine/exchange_file.h"
#include "engine/window_port.h"

namespace fluencalc {

class HeadlessWindow : public engine::WindowPort {
 public:
  explicit HeadlessWindow(const engine::ExchangeHeaderLabels& labels);

  std::string Text(std::string_view box) override;
  void SetText(std::string_view box, const std::string& text) override;
  void ProcessPendingEvents() override {}
  void PlotSpectrum(engine::SharedState&) override {}
  const engine::ExchangeHeaderLabels& HeaderLabels() override { return labels_; }
  void ReportFailure(const std::string& message) override { failure_ = message; }

  const std::string& Failure() const { return failure_; }

 private:
  engine::ExchangeHeaderLabels labels_;
  std::map<std::string, std::string, std::less<>> texts_;
  std::string failure_;
};

}  // namespace fluencalc
