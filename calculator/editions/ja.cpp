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

    // The Japanese main window has no Label12: its matching check box caption stands alone.
    // The two labels of the calculated half value layer follow Japanese word order.
    e.Captions = {
        // Main window.
        {"Form2", " X-ray spectrum by Tucker's formula "},
        {"Label24", "光子エネルギー"},
        {"Label23", "keV"},
        {"Label25", "相対光子数"},
        {"Label1(4)", "スペクトルから"},
        {"Label1(6)", "計算した半価層"},
        {"Label17", "mm AL"},
        {"Label28", "mm Cu"},
        {"Check2", "実測HVLに合致させる"},
        {"Label1(5)", "実測半価層"},
        {"Option13", "アルミ"},
        {"Option14", "銅"},
        {"Label32", "HVL ="},
        {"Label33", "mm"},
        {"Frame1", "Draw Color"},
        {"Option1", "RED"},
        {"Option4", "MAGENTA"},
        {"Option3", "GREEN"},
        {"Option5", "CYAN"},
        {"Option2", "BLUE"},
        {"Option6", "BLACK"},
        {"Command1", "スペクトル計算・表示"},
        {"Command3", "グラフ消去"},
        {"Command7", "決 定"},
        {"Label1(2)", "照 射 条 件"},
        {"Frame2", "整流方式"},
        {"Option7", "定電圧"},
        {"Option8", "三相12ピーク"},
        {"Option9", "単相全波"},
        {"Label1(1)", "Ｘ線管電圧"},
        {"Label6", "kV"},
        {"Label1(0)", "ターゲット角度"},
        {"Label5", "degree"},
        {"Label2(1)", "固有ろ過（AL当量）"},
        {"Label7", "mmAL eq."},
        {"Label3", "アルミ付加フィルタ"},
        {"Label8", "mm"},
        {"Label4", "銅付加フィルタ"},
        {"Label9", "mm"},
        {"Label10", "任意材質フィルタ"},
        {"Label1(3)", "（最大３種類）"},
        {"Command4", "設定"},
        {"Command5", "解除"},
        // Below the visible client area; the same in both editions.
        {"Frame3", "表示形式"},
        {"Option10", "光子数"},
        {"Option11", "照射線量"},
        {"Option12", "エネルギー"},
        {"Check1", "基準スペクトル"},
        // Optional filter dialog.
        {"Form1", "任意フィルター設定"},
        {"Form1.Label1", "フィルターの種類"},
        {"Form1.Label4", "材質"},
        {"Form1.Label2", "厚さ"},
        {"Form1.Label3", "mm"},
        {"Form1.Command1", "OK"},
        {"Form1.Command2", "Cancel"},
    };
    e.Tooltips = {
        {"Option10", "光子束スペクトル"},
        {"Option11", "照射線量スペクトル"},
        {"Option12", "エネルギー束スペクトル"},
    };

    e.SelectFilterMessage = "フィルター材質が未選択です。";
    e.InputThicknessMessage = "フィルターの厚さを入力して下さい。";
    e.MeasuredHvlMessage = "実測半価層を入力して下さい";
    e.QuantityCaption = {"", "相対光子数", "相対照射線量", "相対エネルギー"};
    // The graph's own texts are the same in both editions.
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
