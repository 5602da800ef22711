// The Japanese edition's resource set (UTF-8 here; files get code page 932 when written).
#include "calculator/editions/edition.h"

namespace editions {

const Edition& Japanese() {
  static const Edition edition = [] {
    Edition e{};
    e.Code = "ja";
    engine::ExchangeHeaderLabels& h = e.Header;
    h.Rectification = {"", " 定電圧", " 三相12ピーク", " 単相全波"};
    h.TubeVoltagePrefix = " 管電圧 = ";
    h.TubeVoltageSuffix = " kV";
    h.TargetAnglePrefix = " ターゲット角度 = ";
    h.TargetAngleSuffix = "度";
    h.InherentPrefix = " 固有ろ過 = ";
    h.InherentSuffix = " mmAl";
    h.AluminumPrefix = " 付加フィルタ Al = ";
    h.AluminumSuffix = " mm";
    h.CopperPrefix = " 付加フィルタ Cu = ";
    h.CopperSuffix = " mm";
    h.OptionalPrefix = {"", " 任意フィルタ(1) = ", " 任意フィルタ(2) = ", " 任意フィルタ(3) = "};
    h.OptionalSeparator = " : ";
    h.OptionalSuffix = " mm";
    h.ShiftJis = true;
    return e;
  }();
  return edition;
}

}  // namespace editions
