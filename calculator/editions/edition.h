// An edition's resource set: every text the program shows or writes in the edition's language.
// Two sets exist, English and Japanese; a program is built with one of them.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "calculator/editions/texts.h"

namespace editions {

// The design caption (or text) of one control. Main-window controls go by their bare design
// names ("Command1", "Label1(4)"), the dialog's by "Form1." and their name; the windows
// themselves by "Form2" and "Form1".
struct Caption {
  std::string Control;
  std::string Text;
};

// Texts the graph draws on Picture3.
struct GraphTexts {
  std::array<std::string, 4> EnergyTicks;  // "0", "50", "100", "150"
  std::string EnergyAxisTitle;             // below the energy axis
  std::string ValueAxisTitle;              // "Relative", above the quantity's own title
  // Value-axis title by DisplayQuantity [1..3]; First at the upper point, Second (may be empty)
  // one line lower. [0] unused.
  std::array<std::string, 4> QuantityFirst;
  std::array<std::string, 4> QuantitySecond;
};

// A font by its design name and size in points. Size 0: the window's font.
struct Font {
  std::string Name;
  double Points = 0.0;
};

// What a control is; the kinds share their looks (panel labels light cyan and bordered, caption
// labels transparent and sized to their text, command buttons light yellow, ...).
enum class ControlKind {
  PanelLabel,     // opaque light cyan, single border, beneath every other control
  CaptionLabel,   // transparent, sized to its caption
  FixedLabel,     // transparent, keeps its design size
  BoxLabel,       // white, single border, centred text, fixed size
  TextBox,        // one line
  CommandButton,  // light yellow face
  OptionButton,   // options of one container exclude each other
  CheckBox,
  Frame,       // a container with an optional caption
  PictureBox,  // drawing surface with its own user scale
  Line,        // line object lying over a picture's image
  FileList,    // names of the working directory's files
};

// Colours as 0xRRGGBB; kDefaultColor leaves the kind's own colour.
inline constexpr int kDefaultColor = -1;

// The design of one control. Positions and sizes in twips (1/1440 inch; 15 twips are one pixel
// at 96 dpi), relative to the inner area of the container. A Line gives its two end points
// (Left, Top) and (Width, Height) instead, in the twips of its picture.
struct ControlLayout {
  std::string Control;  // design name, as in Captions
  ControlKind Kind;
  std::string Container;  // "Form2", "Form1" or the frame or picture holding it
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  Font TextFont{};                // Points 0: the window font
  int ForeColor = kDefaultColor;  // text colour
  int BackColor = kDefaultColor;  // background colour
  bool Selected = false;          // option selected at design time
  bool Visible = true;            // lines: hidden at design time
  double TwipsPerUnitX = 0.0;     // picture boxes: the user scale
  double TwipsPerUnitY = 0.0;
};

// The design of a window: its client area in twips, its font and its tab order (controls that
// can take the focus, first one focused when the window opens).
struct WindowLayout {
  std::string Window;  // "Form2" or "Form1"
  int ClientWidth = 0;
  int ClientHeight = 0;
  Font WindowFont{};
  std::vector<std::string> TabOrder;
};

struct Edition {
  const char* Code;  // "en" or "ja"
  // The edition's file texts and failure wording (texts.h).
  const EditionTexts* Texts = nullptr;

  // Design captions of both windows (Form2 and Form1), tooltips apart.
  std::vector<Caption> Captions;
  std::vector<Caption> Tooltips;

  // Warning messages.
  std::string SelectFilterMessage;    // dialog OK with no file selected
  std::string InputThicknessMessage;  // dialog OK with an empty thickness box
  std::string MeasuredHvlMessage;     // Calculate with matching on and no measured HVL
  // Label25, the cursor readout's caption, by DisplayQuantity [1..3]; [0] unused.
  std::array<std::string, 4> QuantityCaption;
  GraphTexts Graph;
  // Unit written after the thickness in the optional filter list (Picture1).
  std::string FilterListUnit;

  // Design of both windows: the windows themselves and every control, containers before the
  // controls they hold.
  std::vector<WindowLayout> Windows;
  std::vector<ControlLayout> Layout;
};

const Edition& English();
const Edition& Japanese();

// The caption of a control in an edition; empty when the edition has none.
std::string CaptionOf(const Edition& edition, const std::string& control);
// The tooltip of a control; empty when it has none.
std::string TooltipOf(const Edition& edition, const std::string& control);
// The design of a control or a window; nullptr when the edition has no such control.
const ControlLayout* LayoutOf(const Edition& edition, const std::string& control);
const WindowLayout* WindowLayoutOf(const Edition& edition, const std::string& window);

}  // namespace editions
