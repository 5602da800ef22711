// The English edition's resource set.
#include "calculator/editions/edition.h"

namespace editions {

const Edition& English() {
  static const Edition edition = [] {
    Edition e{};
    e.Code = "en";
    engine::ExchangeHeaderLabels& h = e.Header;
    h.Rectification = {"", " Constant potential", " 3-phase 12-peaks", " Single-phase full-wave"};
    h.TubeVoltagePrefix = " Tube voltage = ";
    h.TubeVoltageSuffix = " kV";
    h.TargetAnglePrefix = " Target angle = ";
    h.TargetAngleSuffix = " degree";
    h.InherentPrefix = " Inherent filtration = ";
    h.InherentSuffix = " mmAl";
    h.AluminumPrefix = " Added filter (Al) = ";
    h.AluminumSuffix = " mm";
    h.CopperPrefix = " Added filter (Cu) = ";
    h.CopperSuffix = " mm";
    h.OptionalPrefix = {
        "", " Optional filter (1) = ", " Optional filter (2) = ", " Optional filter (3) = "};
    h.OptionalSeparator = " : ";
    h.OptionalSuffix = " mm";
    h.ShiftJis = false;

    e.Captions = {
        // Main window.
        {"Form2", " X-ray spectrum by Tucker's formula "},
        {"Label24", "Photon energy"},
        {"Label23", "keV"},
        {"Label25", "Relative fluence"},
        {"Label1(4)", "Half value layer calculated"},
        {"Label1(6)", "from spectrum"},
        {"Label17", "mm AL"},
        {"Label28", "mm Cu"},
        {"Check2", "Matching to"},
        {"Label12", "the measured HVL"},
        {"Label1(5)", "Measured HVL"},
        {"Option13", "Al"},
        {"Option14", "Cu"},
        {"Label32", "HVL ="},
        {"Label33", "mm"},
        {"Frame1", "Draw Color"},
        {"Option1", "RED"},
        {"Option4", "MAGENTA"},
        {"Option3", "GREEN"},
        {"Option5", "CYAN"},
        {"Option2", "BLUE"},
        {"Option6", "BLACK"},
        {"Command1", "Calculate spectrum"},
        {"Command3", "Clear, Reset"},
        {"Command7", "OK"},
        {"Label1(2)", "Irradiation conditions"},
        {"Frame2", "Rectification method"},
        {"Option7", "Constant potential"},
        {"Option8", "3-phase 12-peaks"},
        {"Option9", "Single-phase"},
        {"Label1(1)", "Tube voltage"},
        {"Label6", "kV"},
        {"Label1(0)", "Target angle"},
        {"Label5", "degree"},
        {"Label2(1)", "Inherent filtration"},
        {"Label7", "mmAL eq."},
        {"Label3", "Aluminum filter"},
        {"Label8", "mm"},
        {"Label4", "Copper filter"},
        {"Label9", "mm"},
        {"Label10", "Optional filter"},
        {"Label1(3)", "(up to 3 type)"},
        {"Command4", "Setting"},
        {"Command5", "Release"},
        // Below the visible client area; Japanese in both editions.
        {"Frame3", "表示形式"},
        {"Option10", "光子数"},
        {"Option11", "照射線量"},
        {"Option12", "エネルギー"},
        {"Check1", "基準スペクトル"},
        // Optional filter dialog.
        {"Form1", "Optional filter"},
        {"Form1.Label1", "Optional filter"},
        {"Form1.Label4", "Material"},
        {"Form1.Label2", "Thickness"},
        {"Form1.Label3", "mm"},
        {"Form1.Command1", "OK"},
        {"Form1.Command2", "Cancel"},
    };
    e.Tooltips = {
        {"Option10", "光子束スペクトル"},
        {"Option11", "照射線量スペクトル"},
        {"Option12", "エネルギー束スペクトル"},
    };

    e.SelectFilterMessage = " Select filter ";
    e.InputThicknessMessage = " Input filter thickness ";
    e.MeasuredHvlMessage = " input the measured HVL ";
    e.QuantityCaption = {"", "Relative fluence", "Relative exposure", "Relative energy"};
    e.Graph.EnergyTicks = {"0", "50", "100", "150"};
    e.Graph.EnergyAxisTitle = "Photon energy in keV";
    e.Graph.ValueAxisTitle = "Relative";
    e.Graph.QuantityFirst = {"", "Photon", "Exposure", "Energy"};
    e.Graph.QuantitySecond = {"", "number", "", ""};
    e.FilterListUnit = "mm";
    return e;
  }();
  return edition;
}

}  // namespace editions
