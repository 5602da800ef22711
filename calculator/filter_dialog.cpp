// The optional filter dialog.
#include "calculator/filter_dialog.h"

#include <cmath>
#include <string>

#include "calculator/editions/texts.h"
#include "common/text_encoding.h"
#include "engine/number_format.h"
#include "engine/text_number.h"

namespace calculator {

namespace {

// Material attenuation files carry one of these two extensions.
constexpr std::string_view kMaterialFilePattern = "*.ele;*.mix";

// The filter list (its own units): the line of slot s at y = 20 s - 12, the name at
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
  const engine::OptionalFilter& filter = window.State.Filters.Slot(slot);
  const float y = static_cast<float>(kListLineSpacing * slot + kListFirstLineOffset);
  ui.SetCurrentPoint(kFilterList, Point{kListNameX, y});
  ui.DrawText(kFilterList, common::DecodeForDisplay(filter.Name));
  ui.SetCurrentPoint(kFilterList, Point{kListThicknessX, y});
  ui.DrawText(kFilterList, engine::NumberToText(kMillimetresPerCentimetre * filter.Thickness) +
                               window.Edition.FilterListUnit);
}

void Warn(Window& window, const engine::Failure& failure) {
  window.Ui.ShowWarning(editions::DescribeFailure(window.Edition.Texts->Failures, failure));
}

}  // namespace

void OpenFilterDialog(Window& window) {
  Controls& ui = window.Ui;
  const bool created = !window.Dialog.Loaded;
  if (created) {
    ui.LoadWindow(kFilterDialog);
    ui.FillFileList(kMaterialFileList, kMaterialFilePattern);
    window.Dialog.Loaded = true;
  }
  ui.SetCaption(kMaterialNameLabel, "");
  ui.SetText(kFilterThicknessBox, "");
  ui.SetVisible(kFilterDialog, true);
  if (created) {
    ui.SetFocus(kMaterialFileList);
  }
}

void OnMaterialFileClick(Window& window) {
  Controls& ui = window.Ui;
  const std::string file = ui.SelectedFile(kMaterialFileList);
  if (file.empty()) {
    ui.SetCaption(kMaterialNameLabel, "");
    return;
  }
  const engine::Outcome<std::string> name = window.Engine.ReadMaterialName(file);
  if (!name) {
    ui.SetCaption(kMaterialNameLabel, "");
    Warn(window, name.Problem());
    return;
  }
  // The name line's bytes stay as they are for the exchange file; shown, they are read as UTF-8
  // or else as Shift-JIS.
  ui.SetCaption(kMaterialNameLabel, common::DecodeForDisplay(name.Value()));
  ui.SetFocus(kFilterThicknessBox);
}

void OnThicknessKeyDown(Window& window, int keyCode) {
  if (keyCode == kKeyEnter && !window.Ui.Text(kFilterThicknessBox).empty()) {
    window.Ui.SetFocus(kDialogOkButton);
  }
}

void OnDialogOkClick(Window& window) {
  // A filter added inside a calculation's pending-events pass would not be the filter set that
  // the matching searched with, nor the one the spectrum being drawn was calculated with.
  if (window.PendingEventsPass) {
    return;
  }
  Controls& ui = window.Ui;
  engine::FilterSet& filters = window.State.Filters;

  const std::string file = ui.SelectedFile(kMaterialFileList);
  if (file.empty()) {
    ui.ShowWarning(window.Edition.SelectFilterMessage);
    return;
  }
  const std::string thicknessText = ui.Text(kFilterThicknessBox);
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
  if (filters.Full()) {
    ui.SetEnabled(kSettingButton, false);
    ui.SetVisible(kFilterDialog, false);
    return;
  }
  // The file is read before the slot is taken: a file the engine rejects leaves the filter set
  // and "Setting" as they were, and the dialog stays open for another choice.
  const engine::Outcome<engine::MaterialFile> material = window.Engine.ReadMaterialFile(file);
  if (!material) {
    Warn(window, material.Problem());
    return;
  }

  filters.Add({material.Value().Name, thicknessMm * kCentimetresPerMillimetre,
               window.Engine.OptionalFilterAttenuation(material.Value())});
  if (filters.Full()) {
    ui.SetEnabled(kSettingButton, false);
  }
  WriteFilterLine(window, filters.Count());
  ui.SetVisible(kFilterDialog, false);
}

void OnDialogCancelClick(Window& window) {
  window.Ui.SetVisible(kFilterDialog, false);
}

void OnDialogUnload(Window& window) {
  window.Dialog.Loaded = false;
}

}  // namespace calculator
