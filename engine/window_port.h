// What the spectrum engine needs of the calculator window.
//
// The engine's top-level procedures read the window's input boxes, write its result boxes, let
// pending window events run once, draw through the graph and report failures. The window logic
// implements this interface over its controls; a headless driver (fluencalc, the tests) stands
// in its place with plain texts.
#pragma once

#include <string>
#include <string_view>

#include "engine/exchange_file.h"
#include "engine/shared_state.h"

namespace engine {

class WindowPort {
 public:
  virtual ~WindowPort() = default;

  // Text of a box addressed by its design name ("Text1" ... "Text13").
  virtual std::string Text(std::string_view box) = 0;
  virtual void SetText(std::string_view box, const std::string& text) = 0;

  // Lets the window handle its pending events once (repaint, input).
  virtual void ProcessPendingEvents() = 0;

  // Draws the spectrum now in state.Spectrum on the graph (settles the reference scale and the
  // drawing colour first).
  virtual void PlotSpectrum(SharedState& state) = 0;

  // Texts of the exchange-file header in the edition's language.
  virtual const ExchangeHeaderLabels& HeaderLabels() = 0;

  // A calculation could not be carried out or finished soundly; the message names the problem
  // (and the file, where there is one). The window shows it in a warning box, fluencalc prints
  // it and exits non-zero.
  virtual void ReportFailure(const std::string& message) = 0;
};

}  // namespace engine
