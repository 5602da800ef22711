// The palette and the one place where a state change of a check box or an option sets off its
// Click reaction.
#include "calculator/window.h"

#include <array>

#include "calculator/main_window.h"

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

void Click(Window& window, std::string_view control) {
  if (control == "Check2") {
    OnCheck2Click(window);
  } else if (control == "Option7") {
    OnOption7Click(window);
  } else if (control == "Option8") {
    OnOption8Click(window);
  } else if (control == "Option9") {
    OnOption9Click(window);
  } else if (control == "Option10") {
    OnOption10Click(window);
  } else if (control == "Option11") {
    OnOption11Click(window);
  } else if (control == "Option12") {
    OnOption12Click(window);
  }
  // Check1, Option1 to Option6, Option13 and Option14 have no reaction: their state is read
  // when it is needed.
}

void SetCheck(Window& window, std::string_view control, bool checked) {
  if (window.Ui.Checked(control) == checked) {
    return;
  }
  window.Ui.SetChecked(control, checked);
  Click(window, control);
}

void SelectOption(Window& window, std::string_view control) {
  if (window.Ui.Selected(control)) {
    return;
  }
  window.Ui.Select(control);
  Click(window, control);
}

}  // namespace calculator
