// The optional filter dialog: opening, preview, Enter, OK with its warnings and steps, Cancel,
// closing through the window system, and the list lines in Picture1.
#include <string>
#include <vector>

#include "calculator/control_names.h"
#include "calculator/tests/scripted_window.h"

namespace calculator::testing {
namespace {

class DialogTest : public ScriptedWindowTest {
 protected:
  void SetUp() override {
    StartUp();
    scripted.Materials["Al.ele"] = Material("Aluminium");
    scripted.Materials["Water.mix"] = Material("Water (liquid)");
    // B_FLUEN.dat and Mus-KV.dat sit in the directory so the first test can check that they stay
    // out of the file list.
    ui.Directory = {"Al.ele", "B_FLUEN.dat", "Mus-KV.dat", "Water.mix"};
  }
  // The user picks a file in the list.
  void Pick(const std::string& file) {
    ui.SelectedName = file;
    OnMaterialFileClick(window);
  }
  // Reopens the dialog each time, as the user would, so repeated calls fill slot after slot.
  void Store(const std::string& file, const std::string& thickness) {
    OnSettingClick(window);
    Pick(file);
    ui.SetText(kFilterThicknessBox, thickness);
    OnDialogOkClick(window);
  }
};

TEST_F(DialogTest, FirstOpeningCreatesTheInstanceAndListsMaterialFilesOnce) {
  OnSettingClick(window);
  EXPECT_EQ(ui.Form1Loads, 1);
  EXPECT_EQ(ui.FileList, (std::vector<std::string>{"Al.ele", "Water.mix"}));
  EXPECT_EQ(ui.Caption(kMaterialNameLabel), "");
  EXPECT_EQ(ui.Text(kFilterThicknessBox), "");
  EXPECT_TRUE(ui.Visible(kFilterDialog));
  EXPECT_EQ(ui.Focus, kMaterialFileList);

  // Cancel only hides the dialog: the reopening keeps one load and the two-name list, although
  // Lead.mix has appeared since.
  OnDialogCancelClick(window);
  EXPECT_FALSE(ui.Visible(kFilterDialog));
  ui.Directory.push_back("Lead.mix");
  OnSettingClick(window);
  EXPECT_EQ(ui.Form1Loads, 1);
  EXPECT_EQ(ui.FileList.size(), 2u);
}

TEST_F(DialogTest, PreviewShowsTheNameLineAndMovesToTheThickness) {
  OnSettingClick(window);
  Pick("Water.mix");
  EXPECT_EQ(ui.Caption(kMaterialNameLabel), "Water (liquid)");
  EXPECT_EQ(ui.Focus, kFilterThicknessBox);
}

TEST_F(DialogTest, EnterMovesToOkOnlyWithAThickness) {
  OnSettingClick(window);
  Pick("Al.ele");
  OnThicknessKeyDown(window, kKeyEnter);
  EXPECT_EQ(ui.Focus, kFilterThicknessBox);
  ui.SetText(kFilterThicknessBox, "1");
  // 65 is an ordinary key: only Enter moves the focus on, and only once the thickness box holds
  // text.
  OnThicknessKeyDown(window, 65);
  EXPECT_EQ(ui.Focus, kFilterThicknessBox);
  OnThicknessKeyDown(window, kKeyEnter);
  EXPECT_EQ(ui.Focus, kDialogOkButton);
}

TEST_F(DialogTest, OkWarnsWithoutFileOrThicknessAndChangesNothing) {
  struct Case {
    const char* File;
    const char* Thickness;
    const char* Message;
  };
  // A missing file is reported first, whatever the thickness; the thickness is checked only once a
  // file is chosen.
  const Case cases[] = {
      {"", "1", " Select filter "},
      {"", "", " Select filter "},
      {"Al.ele", "", " Input filter thickness "},
  };
  for (const Case& c : cases) {
    // Warnings are cleared and the dialog reopened per case, so each case sees exactly one
    // warning, no slot used and an empty list.
    ui.Warnings.clear();
    OnSettingClick(window);
    ui.SelectedName = c.File;
    ui.SetText(kFilterThicknessBox, c.Thickness);
    OnDialogOkClick(window);
    EXPECT_EQ(ui.Warnings, std::vector<std::string>{c.Message});
    EXPECT_EQ(state.Filters.Count(), 0);
    EXPECT_TRUE(ui.Visible(kFilterDialog));
    EXPECT_TRUE(ui.Drawing(kFilterList).empty());
  }
}

TEST_F(DialogTest, ThicknessIsReadAsTypedAndListedInMillimetres) {
  struct Case {
    const char* Typed;
    double Centimetres;
    const char* Listed;
  };
  // Thickness is typed in mm and stored in cm (2.5 gives 0.25); a trailing unit is accepted, and a
  // blank or a non-number reads as 0 and lists as 0mm instead of warning.
  const Case cases[] = {
      {"2.5", 0.25, "2.5mm"},
      {"2.5mm", 0.25, "2.5mm"},
      {" ", 0.0, "0mm"},
      {"abc", 0.0, "0mm"},
  };
  for (const Case& c : cases) {
    OnReleaseClick(window);
    Store("Al.ele", c.Typed);
    EXPECT_EQ(state.Filters.Count(), 1) << c.Typed;
    EXPECT_DOUBLE_EQ(state.Filters.Slot(1).Thickness, c.Centimetres) << c.Typed;
    // Each filter adds four drawing steps (position, name, position, thickness), so the fourth is
    // the thickness text.
    ASSERT_EQ(ui.Drawing(kFilterList).size(), 4u);
    EXPECT_EQ(ui.Drawing(kFilterList)[3], std::string("Text ") + c.Listed);
  }
  OnReleaseClick(window);
  // 1e400 overflows a double, so unlike a non-number it is rejected with the thickness warning and
  // takes no slot.
  Store("Al.ele", "1e400");
  EXPECT_EQ(state.Filters.Count(), 0);
  EXPECT_EQ(ui.Warnings.back(), " Input filter thickness ");
}

TEST_F(DialogTest, ThreeFiltersFillTheSlotsListAndDisableSetting) {
  Store("Al.ele", "0.5");
  Store("Water.mix", "10");
  EXPECT_TRUE(ui.Enabled(kSettingButton));
  Store("Al.ele", "2.5");
  EXPECT_EQ(state.Filters.Count(), 3);
  EXPECT_FALSE(ui.Enabled(kSettingButton));
  EXPECT_FALSE(ui.Visible(kFilterDialog));
  EXPECT_EQ(state.Filters.Slot(1).Name, "Aluminium");
  EXPECT_EQ(state.Filters.Slot(2).Name, "Water (liquid)");
  EXPECT_EQ(state.Filters.Slot(3).Name, "Aluminium");
  EXPECT_EQ(state.Filters.Slot(3).Attenuation[300], 2.7);
  // Rows are 20 units apart from y 8 (8, 28, 48); names are drawn at x 2, thicknesses at x 90.
  EXPECT_EQ(ui.Drawing(kFilterList),
            (std::vector<std::string>{"At 2,8", "Text Aluminium", "At 90,8", "Text 0.5mm",
                                      "At 2,28", "Text Water (liquid)", "At 90,28", "Text 10mm",
                                      "At 2,48", "Text Aluminium", "At 90,48", "Text 2.5mm"}));

  // Release empties every slot and re-enables Setting, so the next filter goes back to slot 1 and
  // the list restarts at its first row.
  OnReleaseClick(window);
  EXPECT_TRUE(ui.Enabled(kSettingButton));
  Store("Water.mix", "1");
  EXPECT_EQ(state.Filters.Count(), 1);
  EXPECT_EQ(ui.Drawing(kFilterList)[0], "At 2,8");
}

TEST_F(DialogTest, SelectionSurvivesCancelAndIsStoredAgainAfterReopening) {
  OnSettingClick(window);
  Pick("Water.mix");
  ui.SetText(kFilterThicknessBox, "3");
  // Cancel keeps the list selection but not the name caption or the typed thickness; OK after
  // reopening stores the still-selected file.
  OnDialogCancelClick(window);
  EXPECT_EQ(state.Filters.Count(), 0);

  OnSettingClick(window);
  EXPECT_EQ(ui.Caption(kMaterialNameLabel), "");
  EXPECT_EQ(ui.Text(kFilterThicknessBox), "");
  EXPECT_EQ(ui.SelectedFile(kMaterialFileList), "Water.mix");
  ui.SetText(kFilterThicknessBox, "1");
  OnDialogOkClick(window);
  EXPECT_EQ(state.Filters.Count(), 1);
  EXPECT_EQ(state.Filters.Slot(1).Name, "Water (liquid)");
}

TEST_F(DialogTest, ClosingThroughTheWindowSystemDiscardsTheInstance) {
  OnSettingClick(window);
  Pick("Al.ele");
  // Closing through the window system, unlike Cancel, discards the instance: the next opening
  // loads it again, rereads the directory so Lead.mix appears, and starts with no selection.
  OnDialogUnload(window);
  ui.Directory.push_back("Lead.mix");
  OnSettingClick(window);
  EXPECT_EQ(ui.Form1Loads, 2);
  EXPECT_EQ(ui.FileList, (std::vector<std::string>{"Al.ele", "Water.mix", "Lead.mix"}));
  EXPECT_EQ(ui.SelectedFile(kMaterialFileList), "");
}

TEST_F(DialogTest, RejectedMaterialFileNamesTheFileAndTakesNoSlot) {
  ui.Directory.push_back("Broken.mix");
  // Two good filters first, so the broken file would have gone into slot 3.
  Store("Al.ele", "1");
  Store("Al.ele", "1");
  const std::vector<std::string> list = ui.Drawing(kFilterList);
  OnSettingClick(window);
  ui.SelectedName = "Broken.mix";
  ui.SetText(kFilterThicknessBox, "1");
  // The rejected file is named in the warning; slot 3 stays free, Setting stays enabled, the
  // dialog stays open and the list drawing is unchanged.
  OnDialogOkClick(window);
  ASSERT_EQ(ui.Warnings.size(), 1u);
  EXPECT_NE(ui.Warnings[0].find("Broken.mix"), std::string::npos);
  EXPECT_EQ(state.Filters.Count(), 2);
  EXPECT_EQ(state.Filters.Slot(3).Name, "");
  EXPECT_TRUE(ui.Enabled(kSettingButton));
  EXPECT_TRUE(ui.Visible(kFilterDialog));
  EXPECT_EQ(ui.Drawing(kFilterList), list);

  // The third slot is still free for a good file.
  Pick("Water.mix");
  // The dialog stayed open with the thickness still typed, so a good pick and OK fill slot 3, the
  // last, which disables Setting.
  OnDialogOkClick(window);
  EXPECT_EQ(state.Filters.Count(), 3);
  EXPECT_FALSE(ui.Enabled(kSettingButton));
}

TEST_F(DialogTest, UnreadablePreviewWarnsAndLeavesTheNameBoxEmpty) {
  OnSettingClick(window);
  // Gone.mix is neither in the directory nor among the scripted materials, so reading its name
  // line fails.
  Pick("Gone.mix");
  ASSERT_EQ(ui.Warnings.size(), 1u);
  EXPECT_NE(ui.Warnings[0].find("Gone.mix"), std::string::npos);
  EXPECT_EQ(ui.Caption(kMaterialNameLabel), "");
}

TEST_F(DialogTest, JapaneseEditionWarnsInJapanese) {
  // A second window over the same state, controls and engine, with the Japanese edition;
  // OpenFilterDialog opens the dialog directly.
  Window ja{state, ui, editions::Japanese(), procedures};
  OpenFilterDialog(ja);
  // First OK with no file, then with a file but no thickness: the two warnings in the order the
  // checks run.
  OnDialogOkClick(ja);
  ui.SelectedName = "Al.ele";
  OnDialogOkClick(ja);
  EXPECT_EQ(ui.Warnings, (std::vector<std::string>{"フィルター材質が未選択です。",
                                                   "フィルターの厚さを入力して下さい。"}));
}

}  // namespace
}  // namespace calculator::testing
