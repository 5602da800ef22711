// The Japanese edition's resource set (UTF-8 here; files get code page 932 when written).
#include "calculator/editions/edition.h"

#include <array>
#include <optional>
#include <vector>

namespace editions {

namespace {

// A change of the Japanese windows against the English design: a new font, a new position and
// size (twips), or both.
struct LayoutChange {
  const char* Control;
  std::optional<Font> NewFont;
  std::optional<std::array<int, 4>> NewBounds;  // Left, Top, Width, Height
};

Font RoundGothic(double points) {
  return {"HG丸ｺﾞｼｯｸM-PRO", points};
}
Font Times(double points) {
  return {"Times New Roman", points};
}

// The Japanese texts need other fonts and, being shorter or longer, other places.
std::vector<LayoutChange> JapaneseChanges() {
  using B = std::array<int, 4>;
  return {
      {"Option13", RoundGothic(9.75), B{240, 240, 1095, 255}},
      {"Option14", Times(9.75), {}},  // the window font
      {"Check2", RoundGothic(9.75), B{11640, 2160, 2535, 495}},
      {"Command7", RoundGothic(12), {}},
      {"Command1", RoundGothic(12), {}},
      {"Command3", RoundGothic(12), {}},
      {"Command5", RoundGothic(12), B{9600, 9000, 855, 375}},
      {"Command4", RoundGothic(12), B{8520, 9000, 855, 375}},
      {"Frame2", RoundGothic(12), B{720, 7680, 2415, 1695}},
      {"Option9", RoundGothic(12), B{240, 1200, 1695, 255}},
      {"Option8", RoundGothic(12), B{240, 840, 1935, 255}},
      {"Option7", RoundGothic(12), B{240, 480, 1335, 255}},
      {"Text7", {}, B{5640, 6240, 855, 330}},
      {"Label25", RoundGothic(12), B{4080, 6000, 1200, 240}},
      {"Label24", RoundGothic(12), B{240, 6000, 1680, 240}},
      {"Label1(6)", RoundGothic(11.25), B{12000, 672, 1590, 225}},
      {"Label1(4)", RoundGothic(11.25), B{11760, 403, 1590, 225}},
      {"Label1(5)", RoundGothic(11.25), B{11760, 2760, 1140, 225}},
      {"Label1(3)", RoundGothic(12), B{8640, 7320, 1680, 240}},
      {"Label10", RoundGothic(12), B{8400, 6960, 1920, 240}},
      {"Label1(2)", RoundGothic(14.25), B{720, 7080, 1410, 285}},
      {"Label5", Times(12), {}},
      {"Label1(0)", RoundGothic(12), B{3960, 7560, 1680, 240}},
      {"Label1(1)", RoundGothic(12), B{4440, 7080, 1200, 240}},
      {"Label2(1)", RoundGothic(12), B{3600, 8040, 2295, 240}},
      {"Label3", RoundGothic(12), B{3600, 8520, 2160, 240}},
      {"Label4", RoundGothic(12), B{4080, 9000, 1680, 240}},
      {"Label6", Times(12), B{6960, 7080, 315, 285}},
      {"Label7", Times(12), B{6960, 8040, 975, 285}},
      {"Label8", Times(12), B{6960, 8520, 345, 285}},
      {"Label9", Times(12), B{6960, 9000, 345, 285}},
      {"Form1.Text2", {}, B{3120, 1200, 1095, 315}},
      {"Form1.Command1", Font{"Century", 12}, {}},
      {"Form1.Command2", Font{"Century", 12}, {}},
      {"Form1.File1", {}, B{360, 600, 1935, 1665}},
      {"Form1.Label5", {}, B{3120, 720, 2175, 300}},
      {"Form1.Label4", Font{"ＭＳ ゴシック", 12}, B{2505, 720, 495, 240}},
      {"Form1.Label3", {}, B{4320, 1200, 435, 300}},
      {"Form1.Label2", RoundGothic(12), B{2505, 1200, 495, 240}},
      {"Form1.Label1", RoundGothic(12), B{480, 240, 1935, 240}},
  };
}

// The English design with the Japanese changes applied; the Japanese main window has no Label12
// and a client area 15 twips higher.
void ApplyJapaneseLayout(Edition& e) {
  e.Windows = English().Windows;
  e.Layout = English().Layout;
  for (WindowLayout& window : e.Windows) {
    if (window.Window == "Form2") {
      window.ClientHeight = 9855;
    }
  }
  std::erase_if(e.Layout, [](const ControlLayout& c) { return c.Control == "Label12"; });
  for (const LayoutChange& change : JapaneseChanges()) {
    for (ControlLayout& c : e.Layout) {
      if (c.Control != change.Control) {
        continue;
      }
      if (change.NewFont) {
        c.TextFont = *change.NewFont;
      }
      if (change.NewBounds) {
        c.Left = (*change.NewBounds)[0];
        c.Top = (*change.NewBounds)[1];
        c.Width = (*change.NewBounds)[2];
        c.Height = (*change.NewBounds)[3];
      }
    }
  }
}

}  // namespace

const Edition& Japanese() {
  static const Edition edition = [] {
    Edition e{};
    e.Code = "ja";
    e.Texts = &JapaneseTexts();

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
    // The tooltips of the hidden display-quantity options are Japanese in both editions.
    e.Tooltips = English().Tooltips;

    e.SelectFilterMessage = "フィルター材質が未選択です。";
    e.InputThicknessMessage = "フィルターの厚さを入力して下さい。";
    e.MeasuredHvlMessage = "実測半価層を入力して下さい";
    e.QuantityCaption = {"", "相対光子数", "相対照射線量", "相対エネルギー"};
    // The graph's own texts and the filter list's unit are the same in both editions.
    e.Graph = English().Graph;
    e.FilterListUnit = English().FilterListUnit;
    ApplyJapaneseLayout(e);
    return e;
  }();
  return edition;
}

}  // namespace editions
