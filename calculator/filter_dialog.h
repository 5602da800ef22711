// The optional filter dialog Form1: pick a material file and a thickness, store it in the next
// slot of the optional filter set and list it in the main window's Picture1.
#pragma once

#include "calculator/window.h"

namespace calculator {

// Key code of Enter.
inline constexpr int kKeyEnter = 13;

// The main window's "Setting": creates the single dialog instance on first use (filling its
// file list once), empties the name box and the thickness box and shows it modeless.
void OpenFilterDialog(Window& window);

void OnForm1File1Click(Window& window);                 // preview the selected file
void OnForm1Text2KeyDown(Window& window, int keyCode);  // Enter moves the focus to OK
void OnForm1Command1Click(Window& window);              // OK: store the filter
void OnForm1Command2Click(Window& window);              // Cancel
// The window system's close control: the instance is discarded; the next opening creates a
// new one with a fresh file list and no selection.
void OnForm1Unload(Window& window);

}  // namespace calculator
