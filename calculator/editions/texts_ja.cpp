// The Japanese edition's file texts (UTF-8 here; B_FLUEN.dat gets code page 932) and failure
// wording.
#include "calculator/editions/texts.h"

namespace editions {

const EditionTexts& JapaneseTexts() {
  static const EditionTexts texts = [] {
    EditionTexts t{};
    t.Code = "ja";
    engine::ExchangeHeaderLabels& h = t.Header;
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
    // The failures are not worded in Japanese yet: the English wording stands in, reason by
    // reason, until this table is filled.
    t.Failures = EnglishTexts().Failures;
    return t;
  }();
  return texts;
}

}  // namespace editions
