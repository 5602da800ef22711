// The palette, the rule by which a state change of a check box or an option sets off its Click
// reaction, and the pending-events pass of a calculation.
#include "calculator/window.h"

#include <array>

#include "calculator/reactions.h"

namespace calculator {

Rgb PaletteColor(int index) {
  // The standard 16-colour palette: eight dark colours, then their bright counterparts.
  static constexpr std::array<Rgb, 16> kPalette = {{
      {0, 0, 0},        // 0 black
      {0, 0, 128},      // 1 dark blue
      {0, 128, 0},      // 2 dark green
      {0, 128, 128},    // 3 dark cyan
      {128, 0, 0},      // 4 dark red
      {128, 0, 128},    // 5 dark magenta
      {128, 128, 0},    // 6 dark yellow
      {192, 192, 192},  // 7 light grey
      {128, 128, 128},  // 8 grey
      {0, 0, 255},      // 9 blue
      {0, 255, 0},      // 10 green
      {0, 255, 255},    // 11 cyan
      {255, 0, 0},      // 12 red
      {255, 0, 255},    // 13 magenta
      {255, 255, 0},    // 14 yellow
      {255, 255, 255},  // 15 white
  }};
  if (index < 0 || index >= static_cast<int>(kPalette.size())) {
    return kPalette[kPaletteBlack];
  }
  return kPalette[static_cast<std::size_t>(index)];
}

void Click(Window& window, ControlName control) {
  const ControlReactions* reactions = ReactionsOf(control);
  if (reactions != nullptr && reactions->Click != nullptr) {
    reactions->Click(window);
  }
}

void SetCheck(Window& window, ControlName control, bool checked) {
  if (window.Ui.Checked(control) == checked) {
    return;
  }
  window.Ui.SetChecked(control, checked);
  Click(window, control);
}

void SelectOption(Window& window, ControlName control) {
  if (window.Ui.Selected(control)) {
    return;
  }
  window.Ui.Select(control);
  Click(window, control);
}

void ProcessPendingEvents(Window& window) {
  window.PendingEventsPass = true;
  window.Ui.ProcessPendingEvents();
  window.PendingEventsPass = false;
}

}  // namespace calculator
