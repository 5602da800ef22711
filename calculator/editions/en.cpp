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
    h.OptionalPrefix = {"", " Optional filter (1) = ", " Optional filter (2) = ",
                        " Optional filter (3) = "};
    h.OptionalSeparator = " : ";
    h.OptionalSuffix = " mm";
    h.ShiftJis = false;
    return e;
  }();
  return edition;
}

}  // namespace editions
