// Every reaction of the two windows, by the control and the event that runs it: the one place
// where a control meets its reaction. The window toolkit's binding connects each widget's
// events through it, and Click (window.h) dispatches the state changes the program makes to
// check boxes and options through it.
//
// The main window's load reaction is not listed: the program runs it once, before it shows the
// window (main_window.h).
#pragma once

#include <span>

#include "calculator/window.h"

namespace calculator {

// The reactions of one control; an event without a reaction is null.
struct ControlReactions {
  ControlName Control;
  // Buttons, check boxes and options: the user's click (an option only when the click selects
  // it; a check box whenever its state changes). The file list: its selection has changed.
  void (*Click)(Window&) = nullptr;
  // A key down, with its key code. A window's reaction sees every key before the focused
  // control does (key preview).
  void (*KeyDown)(Window&, int keyCode) = nullptr;
  // The mouse over a picture, at (x, y) in the picture's own units.
  void (*MouseMove)(Window&, float x, float y) = nullptr;
  // Windows: the window system's close control.
  void (*Close)(Window&) = nullptr;
};

// Every control that has a reaction, each once.
std::span<const ControlReactions> AllReactions();

// The reactions of a control; null when it has none.
const ControlReactions* ReactionsOf(ControlName control);

}  // namespace calculator
