// The Japanese edition's file texts (UTF-8 here; B_FLUEN.dat gets code page 932) and failure
// wording.
#include "calculator/editions/texts.h"

namespace editions {

namespace {

using R = engine::FailureReason;

// Builds the failure table by reason: the braced placeholders such as {file}, {line}, {count} and
// {text} stay in the text as written, and the caller fills them in when the message is shown.
FailureWording JapaneseFailures() {
  FailureWording w;
  // The cast turns each reason into its index in Reasons. If a reason were set twice, the later
  // text would win.
  auto set = [&w](R reason, const char* text) {
    w.Reasons[static_cast<std::size_t>(reason)] = text;
  };
  set(R::FileCannotBeOpened, "{file}: ファイルを開けません");
  set(R::FileCannotBeRead, "{file}: ファイルを読み込めません");
  set(R::FileIsEmpty, "{file}: ファイルが空です");
  set(R::TableEndsEarly,
      "{file}: 数値 {count} 個で終わっています。1500 個（5 個ずつ 300 行）が必要です");
  set(R::TableItemNotANumber, "{file} の {line} 行目: '{text}' は数値ではありません");
  set(R::MaterialEndsBeforeDensity, "{file}: 密度の前でファイルが終わっています");
  set(R::MaterialDensityNotANumber, "{file} の {line} 行目: 密度 '{text}' は数値ではありません");
  set(R::MaterialDensityNegative, "{file} の {line} 行目: 密度が負の値です");
  set(R::MaterialEndsBeforeRowCount, "{file}: エネルギー行の数の前でファイルが終わっています");
  set(R::MaterialRowCountNotANumber,
      "{file} の {line} 行目: エネルギー行の数 '{text}' は数値ではありません");
  set(R::MaterialRowCountOutOfRange,
      "{file} の {line} 行目: エネルギー行の数は 2 から {count} までの整数でなければなりません");
  set(R::MaterialEndsInRow,
      "{file}: エネルギー行が {count} 行あるはずですが、{row} 行目の途中で終わっています");
  set(R::MaterialValueNotANumber,
      "{file} の {line} 行目: エネルギー行 {row} の{column} '{text}' は数値ではありません");
  set(R::MaterialValueNotPositive,
      "{file} の {line} 行目: {column}は 0 より大きくなければなりません");
  set(R::MaterialEnergyDecreases,
      "{file} の {line} 行目: エネルギーが前の行より小さくなっています");
  set(R::MaterialFirstEnergyTooHigh,
      "{file} の {line} 行目: 最初のエネルギーは 0.001 MeV 以下でなければなりません");
  set(R::MaterialLastEnergyTooLow,
      "{file} の {line} 行目: 最後のエネルギーは 0.150 MeV より大きくなければなりません");
  set(R::TargetAngleNotFinite, "ターゲット角度 '{text}' は有限の数値ではありません");
  set(R::TargetAngleTangentZero,
      "ターゲット角度 '{text}': 正接が 0 になるため、電子の脱出経路が定まりません");
  set(R::InherentFilterNotFinite, "固有ろ過 '{text}' は有限の数値ではありません");
  set(R::AluminumFilterNotFinite, "アルミ付加フィルタ '{text}' は有限の数値ではありません");
  set(R::CopperFilterNotFinite, "銅付加フィルタ '{text}' は有限の数値ではありません");
  set(R::OptionalFilterThicknessNotFinite,
      "任意フィルタ({count}) の厚さが有限の数値ではありません");
  set(R::MeasuredHvlNotFinite, "実測半価層 '{text}' は有限の数値ではありません");
  set(R::SpectrumOutOfRange,
      "ターゲット角度またはろ過により、スペクトルが数値の範囲を超えました。"
      "B_FLUEN.dat は書き込んでいません");
  set(R::NoPhotonPassesFiltration,
      "ろ過を通過する光子がありません（スペクトルが 0 です）。B_FLUEN.dat は書き込んでいません");
  set(R::TubeSpectrumOutOfRange,
      "ターゲット角度により、スペクトルが数値の範囲を超えました。スペクトルはありません");
  set(R::NoHvlAtTypedFiltration,
      "入力された固有ろ過では半価層を計算できないため、合致させられません");
  set(R::AluminumHvlUnreachable,
      "実測半価層 {text} mm（アルミ）には到達できません。"
      "計算できるどの固有ろ過でもこの半価層になりません");
  set(R::CopperHvlUnreachable,
      "実測半価層 {text} mm（銅）には到達できません。"
      "計算できるどの固有ろ過でもこの半価層になりません");
  set(R::FileNotReplaced, "{file} を書き込めません（{detail}）");
  // The second form also names where the copy that ships with the program lies, beside the places
  // that were searched.
  w.LookedIn = "{file} を {lookedin} で探しました";
  w.LookedInWithShippedCopy =
      "{file} を {lookedin} で探しました。付属のファイルは {shipped} にあります";
  // The names follow the column order of a material row: energy first, then the three
  // coefficients. The fifth and sixth columns are named only by their position.
  w.ValueNames = {"エネルギー",   "コヒーレント散乱係数", "インコヒーレント散乱係数",
                  "光電吸収係数", "5 番目の値",           "6 番目の値"};
  return w;
}

}  // namespace

// The function-local static is built once, on the first call, and each caller gets a reference to
// that same object. C++11 makes that first build safe if two threads call at once.
const EditionTexts& JapaneseTexts() {
  static const EditionTexts texts = [] {
    EditionTexts t{};
    t.Code = "ja";
    engine::ExchangeHeaderLabels& h = t.Header;
    // Index 0 is left empty here and in OptionalPrefix. The entries in use start at 1, so the
    // optional prefixes match the filter slots numbered (1) to (3).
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
    // The labels above are written in UTF-8. This flag marks the header for the Shift-JIS
    // conversion.
    h.ShiftJis = true;
    t.Failures = JapaneseFailures();
    return t;
  }();
  return texts;
}

}  // namespace editions
