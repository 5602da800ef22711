// The spectrum exchange file B_FLUEN.dat: the calculator writes it, the simulator reads it.
#pragma once

#include <array>
#include <string>

namespace engine {

// The edition's texts of the nine header lines, as UTF-8. The writer converts them to the
// edition's file encoding (ASCII for English, Shift-JIS / code page 932 for Japanese).
struct ExchangeHeaderLabels {
  std::array<std::string, 4> Rectification;  // [1..3] by RectificationCode; [0] unused
  std::string TubeVoltagePrefix;             // " Tube voltage = "
  std::string TubeVoltageSuffix;             // " kV"
  std::string TargetAnglePrefix;             // " Target angle = "
  std::string TargetAngleSuffix;             // " degree"
  std::string InherentPrefix;                // " Inherent filtration = "
  std::string InherentSuffix;                // " mmAl"
  std::string AluminumPrefix;                // " Added filter (Al) = "
  std::string AluminumSuffix;                // " mm"
  std::string CopperPrefix;                  // " Added filter (Cu) = "
  std::string CopperSuffix;                  // " mm"
  std::array<std::string, 4> OptionalPrefix; // [1..3] " Optional filter (k) = "; [0] unused
  std::string OptionalSeparator;             // " : "
  std::string OptionalSuffix;                // " mm"
  bool ShiftJis = false;                     // encode the header lines in code page 932
};

}  // namespace engine
