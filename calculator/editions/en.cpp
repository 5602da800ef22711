// The English edition's resource set.
#include "calculator/editions/edition.h"

namespace editions {

namespace {

using K = ControlKind;

// Colours of the design (0xRRGGBB).
constexpr int kBlack = 0x000000;
// Each constant packs red, green and blue into one int as 0xRRGGBB; for example, kRed is 255 red,
// 0 green and 0 blue.
constexpr int kRed = 0xFF0000;
constexpr int kGreen = 0x00FF00;
constexpr int kBlue = 0x0000FF;
constexpr int kCyan = 0x00FFFF;
constexpr int kMagenta = 0xFF00FF;
// 0x0000C0 is blue at 192 of 255 with no red or green; it colours the irradiation-conditions
// heading Label1(2) and the texts of Text1 to Text4.
constexpr int kDarkBlue = 0x0000C0;
// 0xFFFFC0 keeps red and green full and blue at 192; it is the back colour of Text6 to Text9 and
// the command buttons' face.
constexpr int kLightYellow = 0xFFFFC0;
// Used only as the back colour of the dialog's Form1.Label5.
constexpr int kWhite = 0xFFFFFF;
// An entry passes kNone only to reach a later member such as BackColor or Selected, while leaving
// the kind's own colour in place.
constexpr int kNone = kDefaultColor;

// The font helpers pair a design face name with a point size. ja.cpp defines its own Times and
// RoundGothic in its unnamed namespace, so a face name changed here must also be changed there.
Font Times(double points) {
  return {"Times New Roman", points};
}
Font Century(double points) {
  return {"Century", points};
}
Font RoundGothic(double points) {
  return {"HG丸ｺﾞｼｯｸM-PRO", points};
}
// A value-initialised Font has an empty name and 0 points, which means the window's font. The Line
// entries pass it only to reach their ForeColor and Visible members.
const Font kWindowFont{};

// Graph units of the two picture boxes, in twips per unit: the graph's inner area of
// 10875 x 6315 twips is 6000 x 2500 units; the filter list's line spacing of 20 units is about
// one line of its 11.25 pt font.
constexpr double kGraphTwipsPerUnitX = 1.8125;
// Line6 and Line7 below are placed on these scales. Line7 at y 2526 twips is 1000 units, and Line6
// at x 2719 twips is 1500 units (2718.75 rounded). Line7 spans x 1812 to 9969 twips, about units
// 1000 to 5500.
constexpr double kGraphTwipsPerUnitY = 2.526;
constexpr double kListTwipsPerUnitX = 16.5;
// One 20-unit step is 20 × 16.875 = 337.5 twips, or 22.5 pixels at 15 twips per pixel.
constexpr double kListTwipsPerUnitY = 16.875;

// The English windows as designed: Left, Top, Width, Height in twips.
std::vector<ControlLayout> EnglishLayout() {
  // Entries fill ControlLayout in member order: Control, Kind, Container, Left, Top, Width and
  // Height, then optionally TextFont, ForeColor, BackColor, Selected, Visible and the two scales;
  // omitted members keep their defaults. Each frame precedes the options it holds. Frame1, Frame2
  // and Frame3 each have exactly one option with Selected true (Option1, Option7 and Option10),
  // while Frame4's two options have none.
  return {
      // Main window. Panel labels first: they lie beneath everything else.
      {"Label13", K::PanelLabel, "Form2", 11400, 240, 2895, 1695},
      {"Label14", K::PanelLabel, "Form2", 11400, 1920, 2895, 2415},
      {"Label26", K::PanelLabel, "Form2", 11400, 4320, 2895, 2535},
      {"Label11", K::PanelLabel, "Form2", 11040, 6840, 3255, 2775},
      {"Label22", K::PanelLabel, "Form2", 240, 6840, 10695, 2775},
      // Graph region.
      {"Picture3", K::PictureBox, "Form2", 240, 240, 10935, 6375, Times(15.75), kNone, kNone, false,
       true, kGraphTwipsPerUnitX, kGraphTwipsPerUnitY},
      {"Label24", K::CaptionLabel, "Picture3", 240, 6000, 1620, 315, Times(14.25)},
      {"Label23", K::CaptionLabel, "Picture3", 3000, 6000, 390, 285, Times(12)},
      {"Label25", K::CaptionLabel, "Picture3", 3720, 6000, 1755, 315, Times(14.25)},
      // Lines: end points (x1, y1) - (x2, y2) in the picture's twips.
      {"Line6", K::Line, "Picture3", 2719, 253, 2719, 5305, kWindowFont, kBlack, kNone, false,
       false},
      {"Line7", K::Line, "Picture3", 1812, 2526, 9969, 2526, kWindowFont, kBlack, kNone, false,
       false},
      {"Text6", K::TextBox, "Form2", 2280, 6240, 855, 330, Times(12), kNone, kLightYellow},
      {"Text7", K::TextBox, "Form2", 5880, 6240, 855, 330, Times(12), kNone, kLightYellow},
      // Calculated half value layer (top right).
      {"Label1(4)", K::CaptionLabel, "Form2", 11640, 405, 2370, 285, Times(12)},
      {"Label1(6)", K::CaptionLabel, "Form2", 12135, 675, 1320, 285, Times(12)},
      {"Text9", K::TextBox, "Form2", 12000, 1080, 1095, 330, Times(12), kNone, kLightYellow},
      {"Label17", K::CaptionLabel, "Form2", 13200, 1080, 705, 285, Times(12)},
      {"Text8", K::TextBox, "Form2", 12000, 1440, 1095, 330, Times(12), kRed, kLightYellow},
      {"Label28", K::CaptionLabel, "Form2", 13200, 1440, 675, 285, Times(12)},
      // Measured HVL.
      {"Check2", K::CheckBox, "Form2", 11760, 2040, 1695, 375, Times(12)},
      {"Label12", K::CaptionLabel, "Form2", 12120, 2353, 1725, 285, Times(12)},
      {"Label1(5)", K::CaptionLabel, "Form2", 11760, 2760, 1440, 285, Times(12), kBlue},
      {"Frame4", K::Frame, "Form2", 11640, 3000, 2415, 615},
      {"Option13", K::OptionButton, "Frame4", 360, 240, 855, 255, Times(12)},
      {"Option14", K::OptionButton, "Frame4", 1440, 240, 735, 255, Times(12)},
      {"Label32", K::CaptionLabel, "Form2", 11760, 3840, 675, 285, Times(12)},
      {"Text13", K::TextBox, "Form2", 12480, 3840, 975, 332, Times(12)},
      {"Label33", K::CaptionLabel, "Form2", 13590, 3840, 345, 285, Times(12)},
      // Drawing colour.
      {"Frame1", K::Frame, "Form2", 11880, 4440, 2055, 2295, Century(12), kBlack},
      {"Option1", K::OptionButton, "Frame1", 240, 400, 1215, 255, Times(11.25), kRed, kNone, true},
      {"Option4", K::OptionButton, "Frame1", 240, 700, 1575, 255, Times(11.25), kMagenta},
      {"Option3", K::OptionButton, "Frame1", 240, 1000, 1215, 255, Times(11.25), kGreen},
      {"Option5", K::OptionButton, "Frame1", 240, 1300, 1095, 255, Times(11.25), kCyan},
      {"Option2", K::OptionButton, "Frame1", 240, 1600, 1215, 255, Times(11.25), kBlue},
      {"Option6", K::OptionButton, "Frame1", 240, 1900, 1215, 255, Times(11.25), kBlack},
      // Main buttons.
      {"Command1", K::CommandButton, "Form2", 11400, 7080, 2655, 615, Times(14.25)},
      {"Command3", K::CommandButton, "Form2", 11400, 7920, 2655, 615, Times(14.25)},
      {"Command7", K::CommandButton, "Form2", 11400, 8760, 2655, 615, Times(15.75)},
      // Irradiation conditions.
      {"Label1(2)", K::CaptionLabel, "Form2", 600, 7080, 2700, 345, Times(15.75), kDarkBlue},
      {"Frame2", K::Frame, "Form2", 480, 7680, 2775, 1695, Times(14.25), kBlack},
      {"Option7", K::OptionButton, "Frame2", 240, 480, 2415, 255, Times(14.25), kNone, kNone, true},
      {"Option8", K::OptionButton, "Frame2", 240, 840, 2295, 255, Times(14.25)},
      {"Option9", K::OptionButton, "Frame2", 240, 1200, 2175, 315, Times(14.25)},
      {"Label1(1)", K::CaptionLabel, "Form2", 4305, 7080, 1470, 315, Times(14.25)},
      {"Text1", K::TextBox, "Form2", 5880, 6960, 975, 405, Times(12), kDarkBlue},
      {"Label6", K::CaptionLabel, "Form2", 6945, 7080, 345, 315, Times(14.25)},
      {"Label1(0)", K::CaptionLabel, "Form2", 4320, 7560, 1380, 315, Times(14.25)},
      {"Text5", K::TextBox, "Form2", 5880, 7440, 975, 420, Times(12), kBlue},
      {"Label5", K::FixedLabel, "Form2", 6960, 7560, 855, 375, Times(14.25)},
      {"Label2(1)", K::CaptionLabel, "Form2", 3795, 8040, 1905, 315, Times(14.25)},
      {"Text2", K::TextBox, "Form2", 5880, 7920, 975, 390, Times(12), kDarkBlue},
      {"Label7", K::CaptionLabel, "Form2", 6960, 8040, 1200, 315, Times(14.25)},
      {"Label3", K::CaptionLabel, "Form2", 3960, 8520, 1710, 315, Times(14.25)},
      {"Text3", K::TextBox, "Form2", 5880, 8400, 975, 405, Times(12), kDarkBlue},
      {"Label8", K::CaptionLabel, "Form2", 6915, 8520, 435, 315, Times(14.25)},
      {"Label4", K::CaptionLabel, "Form2", 4200, 9000, 1440, 315, Times(14.25)},
      {"Text4", K::TextBox, "Form2", 5880, 8880, 975, 405, Times(12), kDarkBlue},
      {"Label9", K::CaptionLabel, "Form2", 6915, 9000, 435, 315, Times(14.25)},
      {"Label10", K::CaptionLabel, "Form2", 8640, 7080, 1530, 315, Times(14.25)},
      {"Label1(3)", K::CaptionLabel, "Form2", 8850, 7320, 1260, 285, Times(12)},
      {"Picture1", K::PictureBox, "Form2", 8280, 7680, 2415, 1215, Times(11.25), kNone, kNone,
       false, true, kListTwipsPerUnitX, kListTwipsPerUnitY},
      {"Command4", K::CommandButton, "Form2", 8160, 9000, 1215, 375, Times(14.25)},
      {"Command5", K::CommandButton, "Form2", 9480, 9000, 1215, 375, Times(14.25)},
      // Below the client area's bottom edge: never seen, but they keep their states.
      {"Frame3", K::Frame, "Form2", 360, 10200, 1695, 1815, RoundGothic(12), kBlack},
      {"Option10", K::OptionButton, "Frame3", 120, 480, 1245, 255, RoundGothic(12), kNone, kNone,
       true},
      {"Option11", K::OptionButton, "Frame3", 120, 840, 1365, 255, RoundGothic(12)},
      {"Option12", K::OptionButton, "Frame3", 120, 1200, 1455, 255, RoundGothic(11.25)},
      {"Check1", K::CheckBox, "Form2", 11640, 10440, 2175, 495, RoundGothic(12), kBlue},

      // Optional filter dialog.
      {"Form1.Label1", K::CaptionLabel, "Form1", 480, 240, 1545, 315, Times(14.25), kBlue},
      {"Form1.Label4", K::CaptionLabel, "Form1", 3240, 240, 915, 315, Times(14.25)},
      {"Form1.File1", K::FileList, "Form1", 240, 600, 2175, 1665, {"ＭＳ Ｐゴシック", 11.25}},
      {"Form1.Label5", K::BoxLabel, "Form1", 3000, 600, 2295, 300, Times(12), kNone, kWhite},
      {"Form1.Label2", K::CaptionLabel, "Form1", 3000, 960, 1155, 315, Times(14.25)},
      {"Form1.Text2", K::TextBox, "Form1", 3000, 1320, 1215, 315, Times(12)},
      {"Form1.Label3", K::CaptionLabel, "Form1", 4440, 1320, 435, 300, Century(12)},
      {"Form1.Command1", K::CommandButton, "Form1", 2760, 1800, 1095, 495, Times(14.25)},
      {"Form1.Command2", K::CommandButton, "Form1", 4080, 1800, 1095, 495, Times(14.25)},
  };
}

// Each entry fills WindowLayout in order: name, client width, client height, font and tab order.
// Form2's 14505 × 9840 twips are about 967 × 656 pixels at 15 twips per pixel, so Frame3 (Top
// 10200) and Check1 (Top 10440) start below its bottom edge yet stay in its tab order. Picture3
// comes first for Form2 and Form1.File1 for Form1.
std::vector<WindowLayout> EnglishWindows() {
  return {
      {"Form2",
       14505,
       9840,
       Times(9.75),
       {"Picture3", "Command1", "Text4",   "Text3",    "Text2",    "Text1",    "Command3",
        "Text5",    "Option2",  "Option3", "Option4",  "Option5",  "Option6",  "Option1",
        "Text6",    "Text7",    "Option7", "Option8",  "Option9",  "Text9",    "Picture1",
        "Command4", "Command5", "Check1",  "Command7", "Option10", "Option11", "Option12",
        "Text8",    "Check2",   "Text13",  "Option13", "Option14"}},
      {"Form1",
       5535,
       2565,
       {"ＭＳ ゴシック", 9},
       {"Form1.File1", "Form1.Command1", "Form1.Command2", "Form1.Text2"}},
  };
}

}  // namespace

// The lambda runs once, on the first call, to initialise the function-local static; C++ makes that
// run once even with concurrent callers, and every later call returns the same object. Japanese()
// copies Windows, Layout, Tooltips, Graph and FilterListUnit from this object, so a change here
// reaches the Japanese edition too unless its change list overrides it.
const Edition& English() {
  static const Edition edition = [] {
    Edition e{};
    e.Code = "en";
    // EnglishTexts() returns its own static object, so this pointer stays valid for the whole run.
    e.Texts = &EnglishTexts();

    // CaptionOf looks these up by exact name, so each key must match its Layout name, including a
    // bracketed index as in Label1(4). The spaces around the Form2 title are kept as written.
    // Label12 appears only in this edition: Japanese() has no caption for it and erases its layout
    // entry.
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
        // Design texts of the text boxes and the name box: placeholders that the start-up and
        // the "Setting" action replace before the window is shown.
        {"Text1", "Text1"},
        {"Text2", "Text2"},
        {"Text3", "Text3"},
        {"Text4", "Text4"},
        {"Text5", "Text5"},
        {"Text13", "Text13"},
        {"Form1.Text2", "Text2"},
        {"Form1.Label5", "Label5"},
    };
    // Only the three display-quantity options below the client area have tooltips, so TooltipOf
    // returns an empty string for every other control.
    e.Tooltips = {
        {"Option10", "光子束スペクトル"},
        {"Option11", "照射線量スペクトル"},
        {"Option12", "エネルギー束スペクトル"},
    };

    // The three warnings keep their leading and trailing spaces exactly as written.
    e.SelectFilterMessage = " Select filter ";
    e.InputThicknessMessage = " Input filter thickness ";
    e.MeasuredHvlMessage = " input the measured HVL ";
    // Entry 1 is the same text as Label25's design caption.
    e.QuantityCaption = {"", "Relative fluence", "Relative exposure", "Relative energy"};
    // Japanese() copies Graph whole, so these tick texts and titles are shared by both editions.
    e.Graph.EnergyTicks = {"0", "50", "100", "150"};
    e.Graph.EnergyAxisTitle = "Photon energy in keV";
    e.Graph.ValueAxisTitle = "Relative";
    // Quantity 1 gets a two-line title, "Photon" with "number" one line lower. Quantities 2 and 3
    // have an empty second entry, so their titles take one line.
    e.Graph.QuantityFirst = {"", "Photon", "Exposure", "Energy"};
    e.Graph.QuantitySecond = {"", "number", "", ""};
    e.FilterListUnit = "mm";
    // Japanese() starts from copies of these two vectors and edits the copies, leaving the English
    // design unchanged.
    e.Windows = EnglishWindows();
    e.Layout = EnglishLayout();
    return e;
  }();
  // Every call returns this same static object.
  return edition;
}

}  // namespace editions
