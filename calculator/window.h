// The calculator's window logic: the state every reaction works on, the palette and the rule
// by which a change of a check box or an option sets off its Click reaction.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "calculator/controls.h"
#include "calculator/editions/edition.h"
#include "engine/material_file.h"
#include "engine/shared_state.h"
#include "engine/window_port.h"

namespace calculator {

// The optional filter dialog's own state: whether its single instance exists.
struct FilterDialogState {
  bool Loaded = false;
};

// The engine procedures the window runs. The program uses the spectrum engine itself
// (SpectrumEngine()); a test may stand in a scripted engine, for instance to make a
// calculation fail at a chosen point.
struct EngineProcedures {
  std::function<bool(engine::SharedState&, std::string&)> LoadAttenuationTable;
  std::function<bool(engine::SharedState&, engine::WindowPort&)> CalculateSpectrum;
  std::function<bool(engine::SharedState&, engine::WindowPort&)> MatchHvlAluminum;
  std::function<bool(engine::SharedState&, engine::WindowPort&)> MatchHvlCopper;
  std::function<bool(const std::string&, std::string&, std::string&)> ReadMaterialName;
  std::function<bool(const std::string&, engine::MaterialFile&, std::string&)> ReadMaterialFile;
  std::function<void(engine::SharedState&, const engine::MaterialFile&, int)> StoreOptionalFilter;
};

// The spectrum engine's own procedures.
const EngineProcedures& SpectrumEngine();

// Everything a reaction needs, handed to each one explicitly.
struct Window {
  engine::SharedState& State;
  Controls& Ui;
  const editions::Edition& Edition;
  const EngineProcedures& Engine;
  FilterDialogState Dialog{};
  // True while a calculation runs. The engine lets pending events run in the middle of it;
  // actions arriving then are held back (dropped) so that none runs inside the calculation.
  bool CalculationRunning = false;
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

// Runs the Click reaction of a check box or option, as the user's click does. Controls
// without a reaction of their own are accepted and run nothing.
void Click(Window& window, std::string_view control);

// Sets a check box and runs its Click reaction if the state changed.
void SetCheck(Window& window, std::string_view control, bool checked);
// Selects an option and runs its Click reaction if it was not selected before.
void SelectOption(Window& window, std::string_view control);

}  // namespace calculator
