// The calculator's window logic: the state every reaction works on, the palette and the rule
// by which a change of a check box or an option sets off its Click reaction.
#pragma once

#include "calculator/control_names.h"
#include "calculator/controls.h"
#include "calculator/editions/edition.h"
#include "calculator/spectrum_engine.h"
#include "calculator/state.h"

namespace calculator {

// The optional filter dialog's own state: whether its single instance exists.
struct FilterDialogState {
  bool Loaded = false;
};

// Everything a reaction needs, handed to each one explicitly.
struct Window {
  CalculatorState& State;
  Controls& Ui;
  const editions::Edition& Edition;
  const EngineProcedures& Engine;
  FilterDialogState Dialog{};
  // True during the pending-events pass in the middle of a calculation. The actions that would
  // change what the calculation still draws, or start another one inside it, are held back
  // (dropped) while it lasts.
  bool PendingEventsPass = false;
};

// Palette indices of the drawings and their colours.
inline constexpr int kPaletteBlack = 0;
inline constexpr int kPaletteGrey = 8;
inline constexpr int kPaletteBlue = 9;
inline constexpr int kPaletteGreen = 10;
inline constexpr int kPaletteCyan = 11;
inline constexpr int kPaletteRed = 12;
inline constexpr int kPaletteMagenta = 13;
inline constexpr int kPaletteWhite = 15;

// Colour of a palette index (16-colour palette; indices outside it give black).
Rgb PaletteColor(int index);

inline constexpr Rgb kWhite{255, 255, 255};
// Background of the inherent-filtration box while matching is on.
inline constexpr Rgb kLightYellow{255, 255, 192};

// Runs the Click reaction of a control (calculator/reactions.h), as the user's click does.
// Controls without a reaction of their own are accepted and run nothing.
void Click(Window& window, ControlName control);

// Sets a check box and runs its Click reaction if the state changed.
void SetCheck(Window& window, ControlName control, bool checked);
// Selects an option and runs its Click reaction if it was not selected before.
void SelectOption(Window& window, ControlName control);

// Lets the window handle its pending events once (repaint, input) in the middle of a
// calculation, holding back the actions that must not run inside it.
void ProcessPendingEvents(Window& window);

}  // namespace calculator
