// The optional filter dialog Form1.
#include "calculator/filter_dialog.h"

#include <cmath>
#include <string>

#include "engine/number_format.h"
#include "engine/text_number.h"

namespace calculator {

namespace {

// Material attenuation files carry one of these two extensions.
constexpr std::string_view kMaterialFilePattern = "*.ele;*.mix";

// Filter list in Picture1 (its own units): the line of slot s at y = 20 s - 12, the name at
// x = 2 and the thickness at x = 90.
constexpr double kListLineSpacing = 20.0;
constexpr double kListFirstLineOffset = -12.0;
constexpr float kListNameX = 2.0f;
constexpr float kListThicknessX = 90.0f;

// Thicknesses are typed in mm and stored in cm.
constexpr double kCentimetresPerMillimetre = 0.1;
constexpr double kMillimetresPerCentimetre = 10.0;

void WriteFilterLine(Window& window, int slot) {
  Controls& ui = window.Ui;
  const engine::SharedState& state = window.State;
  const float y = static_cast<float>(kListLineSpacing * slot + kListFirstLineOffset);
  ui.SetCurrentPoint("Picture1", Point{kListNameX, y});
  ui.DrawText("Picture1", state.FilterName[slot]);
  ui.SetCurrentPoint("Picture1", Point{kListThicknessX, y});
  ui.DrawText("Picture1",
              engine::NumberToText(kMillimetresPerCentimetre * state.FilterThickness[slot]) +
                  window.Edition.FilterListUnit);
}

}  // namespace

void OpenFilterDialog(Window& window) {
  Controls& ui = window.Ui;
  const bool created = !window.Dialog.Loaded;
  if (created) {
    ui.LoadWindow("Form1");
    ui.FillFileList("Form1.File1", kMaterialFilePattern);
    window.Dialog.Loaded = true;
  }
  ui.SetCaption("Form1.Label5", "");
  ui.SetText("Form1.Text2", "");
  ui.SetVisible("Form1", true);
  if (created) {
    ui.SetFocus("Form1.File1");
  }
}

void OnForm1File1Click(Window& window) {
  Controls& ui = window.Ui;
  const std::string file = ui.SelectedFile("Form1.File1");
  if (file.empty()) {
    ui.SetCaption("Form1.Label5", "");
    return;
  }
  std::string name;
  std::string error;
  if (!window.Engine.ReadMaterialName(file, name, error)) {
    ui.SetCaption("Form1.Label5", "");
    ui.ShowWarning(error);
    return;
  }
  ui.SetCaption("Form1.Label5", name);
  ui.SetFocus("Form1.Text2");
}

void OnForm1Text2KeyDown(Window& window, int keyCode) {
  if (keyCode == kKeyEnter && !window.Ui.Text("Form1.Text2").empty()) {
    window.Ui.SetFocus("Form1.Command1");
  }
}

void OnForm1Command1Click(Window& window) {
  // The filter set must not change under a calculation that is reading it.
  if (window.CalculationRunning) {
    return;
  }
  Controls& ui = window.Ui;
  engine::SharedState& state = window.State;

  const std::string file = ui.SelectedFile("Form1.File1");
  if (file.empty()) {
    ui.ShowWarning(window.Edition.SelectFilterMessage);
    return;
  }
  const std::string thicknessText = ui.Text("Form1.Text2");
  if (thicknessText.empty()) {
    ui.ShowWarning(window.Edition.InputThicknessMessage);
    return;
  }
  // A text that reads as a number (or as 0) is taken as typed; only a magnitude beyond the
  // range of a real, which would poison the filtration with infinities, is refused.
  const double thicknessMm = engine::TextToNumber(thicknessText);
  if (!std::isfinite(thicknessMm)) {
    ui.ShowWarning(window.Edition.InputThicknessMessage);
    return;
  }
  // "Setting" is off from the third filter on, so a fourth cannot arrive; should one anyway,
  // it must not write past the last slot.
  if (state.FilterCount >= engine::kFilterSlots) {
    ui.SetEnabled("Command4", false);
    ui.SetVisible("Form1", false);
    return;
  }
  // The file is read before the slot is taken: a file the engine rejects leaves the slot
  // counter and "Setting" as they were, and the dialog stays open for another choice.
  engine::MaterialFile material;
  std::string error;
  if (!window.Engine.ReadMaterialFile(file, material, error)) {
    ui.ShowWarning(error);
    return;
  }

  state.FilterCount = state.FilterCount + 1;
  const int slot = state.FilterCount;
  if (state.FilterCount >= engine::kFilterSlots) {
    ui.SetEnabled("Command4", false);
  }
  state.FilterName[slot] = material.Name;
  window.Engine.StoreOptionalFilter(state, material, slot);
  state.FilterThickness[slot] = thicknessMm * kCentimetresPerMillimetre;
  WriteFilterLine(window, slot);
  ui.SetVisible("Form1", false);
}

void OnForm1Command2Click(Window& window) {
  window.Ui.SetVisible("Form1", false);
}

void OnForm1Unload(Window& window) {
  window.Dialog.Loaded = false;
}

}  // namespace calculator
