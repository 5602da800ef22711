// The main window Form2: one free function per window event.
#pragma once

#include "calculator/window.h"

namespace calculator {

// Window Load: the start-up. Ends the program (after a warning naming the file) when the
// attenuation table cannot be loaded.
void OnForm2Load(Window& window);
// The window system's close control: ends the program as "OK" does.
void OnForm2Close(Window& window);

void OnCommand1Click(Window& window);  // Calculate spectrum
void OnCommand3Click(Window& window);  // Clear, Reset
void OnCommand4Click(Window& window);  // Setting: open the optional filter dialog
void OnCommand5Click(Window& window);  // Release the optional filters
void OnCommand7Click(Window& window);  // OK: end the program

void OnCheck2Click(Window& window);  // matching mode on or off

void OnOption7Click(Window& window);  // constant potential
void OnOption8Click(Window& window);  // three-phase 12-peak
void OnOption9Click(Window& window);  // single-phase full-wave

void OnOption10Click(Window& window);  // photon number
void OnOption11Click(Window& window);  // exposure
void OnOption12Click(Window& window);  // energy

}  // namespace calculator
