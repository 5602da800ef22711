// The optional filter dialog: pick a material file and a thickness, store it in the next slot
// of the optional filter set and list it in the main window's filter list.
#pragma once

#include "calculator/window.h"

namespace calculator {

// Key code of Enter.
inline constexpr int kKeyEnter = 13;

// The main window's "Setting": creates the single dialog instance on first use (filling its
// file list once), empties the name box and the thickness box and shows it modeless.
void OpenFilterDialog(Window& window);

void OnMaterialFileClick(Window& window);              // Form1.File1 Click: preview the file
void OnThicknessKeyDown(Window& window, int keyCode);  // Form1.Text2 KeyDown: Enter goes to OK
void OnDialogOkClick(Window& window);                  // Form1.Command1 Click: store the filter
void OnDialogCancelClick(Window& window);              // Form1.Command2 Click
// Form1 Unload, by the window system's close control: the instance is discarded; the next
// opening creates a new one with a fresh file list and no selection.
void OnDialogUnload(Window& window);

}  // namespace calculator
