// The controls the window logic works with, named by their role. The value of each is the
// control's design name, by which the edition layouts (calculator/editions) lay it out and the
// binding finds its widget: the main window's controls go by their bare names, the optional
// filter dialog's carry "Form1." in front, since both windows have a Text2, a Label5 and a
// Command1.
#pragma once

#include <array>
#include <string_view>

namespace calculator {

using ControlName = std::string_view;

// The main window.
inline constexpr ControlName kMainWindow = "Form2";
// Irradiation conditions.
inline constexpr ControlName kTubeVoltageBox = "Text1";     // kV
inline constexpr ControlName kInherentFilterBox = "Text2";  // mm Al equivalent; matching result
inline constexpr ControlName kAluminumFilterBox = "Text3";  // mm
inline constexpr ControlName kCopperFilterBox = "Text4";    // mm
inline constexpr ControlName kTargetAngleBox = "Text5";     // degrees
inline constexpr ControlName kConstantPotentialOption = "Option7";
inline constexpr ControlName kThreePhaseOption = "Option8";
inline constexpr ControlName kSinglePhaseOption = "Option9";
// The half-value layers of the last spectrum.
inline constexpr ControlName kAluminumHvlBox = "Text9";  // mm Al
inline constexpr ControlName kCopperHvlBox = "Text8";    // mm Cu
// Matching to a measured half-value layer.
inline constexpr ControlName kMatchingCheck = "Check2";
inline constexpr ControlName kMeasuredHvlBox = "Text13";
inline constexpr ControlName kMeasuredInAluminumOption = "Option13";
inline constexpr ControlName kMeasuredInCopperOption = "Option14";
// Drawing colour of the next spectrum.
inline constexpr ControlName kRedOption = "Option1";
inline constexpr ControlName kBlueOption = "Option2";
inline constexpr ControlName kGreenOption = "Option3";
inline constexpr ControlName kMagentaOption = "Option4";
inline constexpr ControlName kCyanOption = "Option5";
// Display quantity and reference spectrum (below the visible client area).
inline constexpr ControlName kPhotonNumberOption = "Option10";
inline constexpr ControlName kExposureOption = "Option11";
inline constexpr ControlName kEnergyOption = "Option12";
inline constexpr ControlName kReferenceCheck = "Check1";
// Buttons.
inline constexpr ControlName kCalculateButton = "Command1";
inline constexpr ControlName kClearResetButton = "Command3";
inline constexpr ControlName kSettingButton = "Command4";
inline constexpr ControlName kReleaseButton = "Command5";
inline constexpr ControlName kOkButton = "Command7";
// The graph, its cursor and readout, and the list of optional filters.
inline constexpr ControlName kGraph = "Picture3";
inline constexpr ControlName kCursorVerticalLine = "Line6";
inline constexpr ControlName kCursorHorizontalLine = "Line7";
inline constexpr ControlName kCursorEnergyBox = "Text6";  // keV
inline constexpr ControlName kCursorValueBox = "Text7";   // % of the graph's maximum
inline constexpr ControlName kReadoutCaption = "Label25";
inline constexpr ControlName kFilterList = "Picture1";

// The optional filter dialog.
inline constexpr ControlName kFilterDialog = "Form1";
inline constexpr ControlName kMaterialFileList = "Form1.File1";
inline constexpr ControlName kMaterialNameLabel = "Form1.Label5";
inline constexpr ControlName kFilterThicknessBox = "Form1.Text2";  // mm
inline constexpr ControlName kDialogOkButton = "Form1.Command1";
inline constexpr ControlName kDialogCancelButton = "Form1.Command2";

// Every control named above, windows first.
inline constexpr std::array kNamedControls = {
    kMainWindow,
    kFilterDialog,
    kTubeVoltageBox,
    kInherentFilterBox,
    kAluminumFilterBox,
    kCopperFilterBox,
    kTargetAngleBox,
    kConstantPotentialOption,
    kThreePhaseOption,
    kSinglePhaseOption,
    kAluminumHvlBox,
    kCopperHvlBox,
    kMatchingCheck,
    kMeasuredHvlBox,
    kMeasuredInAluminumOption,
    kMeasuredInCopperOption,
    kRedOption,
    kBlueOption,
    kGreenOption,
    kMagentaOption,
    kCyanOption,
    kPhotonNumberOption,
    kExposureOption,
    kEnergyOption,
    kReferenceCheck,
    kCalculateButton,
    kClearResetButton,
    kSettingButton,
    kReleaseButton,
    kOkButton,
    kGraph,
    kCursorVerticalLine,
    kCursorHorizontalLine,
    kCursorEnergyBox,
    kCursorValueBox,
    kReadoutCaption,
    kFilterList,
    kMaterialFileList,
    kMaterialNameLabel,
    kFilterThicknessBox,
    kDialogOkButton,
    kDialogCancelButton,
};

}  // namespace calculator
