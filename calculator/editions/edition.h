// An edition's resource set: every text the program shows or writes in the edition's language.
// Two sets exist, English and Japanese; a program is built with one of them.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/exchange_file.h"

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

struct Edition {
  const char* Code;  // "en" or "ja"
  engine::ExchangeHeaderLabels Header;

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
};

const Edition& English();
const Edition& Japanese();

// The caption of a control in an edition; empty when the edition has none.
std::string CaptionOf(const Edition& edition, const std::string& control);

}  // namespace editions
