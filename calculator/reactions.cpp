// The table of every control's reactions.
#include "calculator/reactions.h"

#include <array>

#include "calculator/cursor.h"
#include "calculator/filter_dialog.h"
#include "calculator/main_window.h"

namespace calculator {

namespace {

// The check boxes and options left out (the reference check box, the colour options, the unit
// of the measured HVL) have no reaction: their state is read when it is needed.
constexpr auto kReactions = std::to_array<ControlReactions>({
    // The main window.
    {.Control = kMainWindow, .KeyDown = OnMainWindowKeyDown, .Close = OnMainWindowClose},
    {.Control = kCalculateButton, .Click = OnCalculateClick},
    {.Control = kClearResetButton, .Click = OnClearResetClick},
    {.Control = kSettingButton, .Click = OnSettingClick},
    {.Control = kReleaseButton, .Click = OnReleaseClick},
    {.Control = kOkButton, .Click = OnOkClick},
    {.Control = kMatchingCheck, .Click = OnMatchingClick},
    {.Control = kConstantPotentialOption, .Click = OnConstantPotentialClick},
    {.Control = kThreePhaseOption, .Click = OnThreePhaseClick},
    {.Control = kSinglePhaseOption, .Click = OnSinglePhaseClick},
    {.Control = kPhotonNumberOption, .Click = OnPhotonNumberClick},
    {.Control = kExposureOption, .Click = OnExposureClick},
    {.Control = kEnergyOption, .Click = OnEnergyClick},
    {.Control = kGraph, .MouseMove = OnGraphMouseMove},
    // The optional filter dialog.
    {.Control = kFilterDialog, .Close = OnDialogUnload},
    {.Control = kMaterialFileList, .Click = OnMaterialFileClick},
    {.Control = kFilterThicknessBox, .KeyDown = OnThicknessKeyDown},
    {.Control = kDialogOkButton, .Click = OnDialogOkClick},
    {.Control = kDialogCancelButton, .Click = OnDialogCancelClick},
});

}  // namespace

std::span<const ControlReactions> AllReactions() {
  return kReactions;
}

const ControlReactions* ReactionsOf(ControlName control) {
  for (const ControlReactions& reactions : kReactions) {
    if (reactions.Control == control) {
      return &reactions;
    }
  }
  return nullptr;
}

}  // namespace calculator
