// The main window: one free function per window event, named by what it does; the design
// event each one answers stands beside it.
#pragma once

#include "calculator/window.h"

namespace calculator {

// Form2 Load: the start-up. Ends the program (after a warning naming the file) when the
// attenuation table cannot be loaded.
void OnMainWindowLoad(Window& window);
// The window system's close control of Form2: ends the program as "OK" does.
void OnMainWindowClose(Window& window);

void OnCalculateClick(Window& window);   // Command1 Click: Calculate spectrum
void OnClearResetClick(Window& window);  // Command3 Click: Clear, Reset
void OnSettingClick(Window& window);     // Command4 Click: open the optional filter dialog
void OnReleaseClick(Window& window);     // Command5 Click: release the optional filters
void OnOkClick(Window& window);          // Command7 Click: end the program

void OnMatchingClick(Window& window);  // Check2 Click: matching mode on or off

void OnConstantPotentialClick(Window& window);  // Option7 Click
void OnThreePhaseClick(Window& window);         // Option8 Click: three-phase 12-peak
void OnSinglePhaseClick(Window& window);        // Option9 Click: single-phase full-wave

void OnPhotonNumberClick(Window& window);  // Option10 Click
void OnExposureClick(Window& window);      // Option11 Click
void OnEnergyClick(Window& window);        // Option12 Click

}  // namespace calculator
