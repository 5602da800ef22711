// The two resource sets: the same controls carry captions in both, apart from the label the
// Japanese main window does not have.
#include <algorithm>
#include <regex>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "calculator/control_names.h"
#include "calculator/editions/edition.h"
#include "calculator/editions/texts.h"

namespace editions {
namespace {

std::set<std::string> Controls(const Edition& edition) {
  std::set<std::string> names;
  for (const Caption& caption : edition.Captions) {
    EXPECT_TRUE(names.insert(caption.Control).second) << edition.Code << " " << caption.Control;
  }
  return names;
}

TEST(EditionsTest, BothCaptionTheSameControlsButLabel12) {
  std::set<std::string> english = Controls(English());
  std::set<std::string> japanese = Controls(Japanese());
  EXPECT_EQ(english.erase("Label12"), 1u);
  EXPECT_EQ(english, japanese);
}

TEST(EditionsTest, RunTimeTextsDifferOnlyWhereTheEditionsDo) {
  const Edition& en = English();
  const Edition& ja = Japanese();
  EXPECT_EQ(CaptionOf(en, "Command1"), "Calculate spectrum");
  EXPECT_EQ(CaptionOf(ja, "Command1"), "スペクトル計算・表示");
  EXPECT_EQ(CaptionOf(ja, "Form2"), CaptionOf(en, "Form2"));
  EXPECT_EQ(CaptionOf(ja, "Option10"), CaptionOf(en, "Option10"));
  EXPECT_EQ(CaptionOf(ja, "Label12"), "");
  EXPECT_EQ(ja.MeasuredHvlMessage, "実測半価層を入力して下さい");
  EXPECT_EQ(en.MeasuredHvlMessage, " input the measured HVL ");
  EXPECT_EQ(ja.QuantityCaption[1], CaptionOf(ja, "Label25"));
  EXPECT_EQ(en.QuantityCaption[1], CaptionOf(en, "Label25"));
  EXPECT_EQ(ja.Graph.QuantityFirst, en.Graph.QuantityFirst);
  EXPECT_EQ(ja.Graph.EnergyAxisTitle, en.Graph.EnergyAxisTitle);
}

// The binding builds the windows from the layout alone: every captioned control and every tab
// stop must be laid out, and every container must come before the controls it holds.
TEST(EditionsTest, LayoutHoldsEveryCaptionedControlAndEveryTabStop) {
  for (const Edition* edition : {&English(), &Japanese()}) {
    std::set<std::string> laidOut = {"Form2", "Form1"};
    for (const ControlLayout& c : edition->Layout) {
      EXPECT_TRUE(laidOut.count(c.Container)) << edition->Code << " " << c.Control;
      EXPECT_TRUE(laidOut.insert(c.Control).second) << edition->Code << " " << c.Control;
    }
    for (const Caption& caption : edition->Captions) {
      EXPECT_TRUE(laidOut.count(caption.Control)) << edition->Code << " " << caption.Control;
    }
    for (const WindowLayout& window : edition->Windows) {
      for (const std::string& stop : window.TabOrder) {
        EXPECT_TRUE(laidOut.count(stop)) << edition->Code << " " << stop;
      }
    }
  }
}

// The window logic names controls by role; each role's design name must be laid out in both
// editions, or the binding would have no widget for it.
TEST(EditionsTest, EveryControlTheLogicNamesIsLaidOutInBothEditions) {
  for (const Edition* edition : {&English(), &Japanese()}) {
    for (std::string_view name : calculator::kNamedControls) {
      const std::string control(name);
      EXPECT_TRUE(LayoutOf(*edition, control) != nullptr ||
                  WindowLayoutOf(*edition, control) != nullptr)
          << edition->Code << " " << control;
    }
  }
}

TEST(EditionsTest, JapaneseLayoutIsTheEnglishOneWithItsChanges) {
  const ControlLayout* enCheck = LayoutOf(English(), "Check2");
  const ControlLayout* jaCheck = LayoutOf(Japanese(), "Check2");
  ASSERT_TRUE(enCheck && jaCheck);
  EXPECT_EQ(enCheck->Width, 1695);
  EXPECT_EQ(jaCheck->Width, 2535);
  EXPECT_EQ(jaCheck->TextFont.Name, "HG丸ｺﾞｼｯｸM-PRO");
  EXPECT_EQ(jaCheck->TextFont.Points, 9.75);
  EXPECT_EQ(LayoutOf(Japanese(), "Label12"), nullptr);
  // Unchanged controls keep the English design.
  EXPECT_EQ(LayoutOf(Japanese(), "Picture3")->Width, LayoutOf(English(), "Picture3")->Width);
  EXPECT_EQ(WindowLayoutOf(English(), "Form2")->ClientHeight, 9840);
  EXPECT_EQ(WindowLayoutOf(Japanese(), "Form2")->ClientHeight, 9855);
  EXPECT_EQ(WindowLayoutOf(Japanese(), "Form2")->TabOrder,
            WindowLayoutOf(English(), "Form2")->TabOrder);
}

}  // namespace
}  // namespace editions

namespace editions {
namespace {

TEST(EditionTextsTest, EveryFailureReasonIsWordedInBothEditions) {
  for (const EditionTexts* texts : {&EnglishTexts(), &JapaneseTexts()}) {
    for (int r = 0; r < engine::kFailureReasonCount; ++r) {
      EXPECT_FALSE(texts->Failures.Reasons[static_cast<std::size_t>(r)].empty())
          << texts->Code << " reason " << r;
    }
  }
  EXPECT_EQ(&English().Texts->Header, &EnglishTexts().Header);
  EXPECT_TRUE(JapaneseTexts().Header.ShiftJis);
}

// The placeholders a wording fills, in order of appearance.
std::multiset<std::string> Placeholders(const std::string& wording) {
  std::multiset<std::string> names;
  for (std::size_t open = wording.find('{'); open != std::string::npos;
       open = wording.find('{', open + 1)) {
    names.insert(wording.substr(open, wording.find('}', open) - open + 1));
  }
  return names;
}

// Every reason the engine reports, and every value name, is worded in Japanese by the Japanese
// edition: no English word is left once the placeholders, file names and units are taken out,
// and no detail the English wording gives is dropped.
TEST(EditionTextsTest, JapaneseWordingHasNoEnglishText) {
  const FailureWording& en = EnglishTexts().Failures;
  const FailureWording& ja = JapaneseTexts().Failures;
  const std::regex kept(R"(\{[a-z]+\}|B_FLUEN\.dat|Mus-KV\.dat|MeV|mm)");
  const std::regex english_word("[A-Za-z]{2,}");
  auto check = [&](const std::string& wording, const std::string& what) {
    const std::string rest = std::regex_replace(wording, kept, "");
    EXPECT_FALSE(std::regex_search(rest, english_word)) << what << ": " << wording;
    EXPECT_TRUE(std::any_of(rest.begin(), rest.end(), [](char c) { return c & 0x80; }))
        << what << ": " << wording;
  };
  for (int r = 0; r < engine::kFailureReasonCount; ++r) {
    const std::string& wording = ja.Reasons[static_cast<std::size_t>(r)];
    check(wording, "reason " + std::to_string(r));
    const std::multiset<std::string> given = Placeholders(wording);
    for (const std::string& placeholder : Placeholders(en.Reasons[static_cast<std::size_t>(r)]))
      EXPECT_TRUE(given.contains(placeholder)) << "reason " << r << " lacks " << placeholder;
    // Filled with every detail, neither edition leaves a placeholder open.
    const engine::Failure failure{.Reason = static_cast<engine::FailureReason>(r),
                                  .File = "Foil.mix",
                                  .Line = 4,
                                  .Text = "x",
                                  .Count = 110,
                                  .Row = 1,
                                  .Column = 3,
                                  .Detail = "disk full"};
    for (const FailureWording* wording : {&en, &ja})
      EXPECT_EQ(DescribeFailure(*wording, failure).find('{'), std::string::npos) << r;
  }
  for (std::size_t c = 0; c < ja.ValueNames.size(); ++c)
    check(ja.ValueNames[c], "value name " + std::to_string(c));
}

// The details go in once, left to right: a typed text that looks like a placeholder stays as
// typed, and a brace that opens no placeholder is kept.
TEST(EditionTextsTest, FailureDetailsFillTheWordingOnce) {
  const engine::Failure bad_value{.Reason = engine::FailureReason::MaterialValueNotANumber,
                                  .File = "Bad.mix",
                                  .Line = 5,
                                  .Text = "{file}",
                                  .Row = 2,
                                  .Column = 1};
  EXPECT_EQ(DescribeFailure(EnglishTexts().Failures, bad_value),
            "Bad.mix, line 5: the coherent coefficient of energy row 2 '{file}' is not a number");
  FailureWording odd;
  odd.Reasons[0] = "{nothing} {file} {";
  EXPECT_EQ(DescribeFailure(
                odd, {.Reason = engine::FailureReason::FileCannotBeOpened, .File = "Mus-KV.dat"}),
            "{nothing} Mus-KV.dat {");
}

// A file that was not found adds where it was looked for, and where its shipped copy is.
TEST(EditionTextsTest, AMissingFileSaysWhereToLook) {
  const struct {
    std::string file, lookedIn, shipped, expected;
  } cases[] = {
      {"Mus-KV.dat", "", "", "Mus-KV.dat: cannot be opened"},
      {"Mus-KV.dat", "/home/u", "",
       "Mus-KV.dat: cannot be opened\nLooked for Mus-KV.dat in /home/u"},
      {"Mus-KV.dat", "/home/u", "/usr/share/xray-toolset",
       "Mus-KV.dat: cannot be opened\nLooked for Mus-KV.dat in /home/u; the shipped copy is in "
       "/usr/share/xray-toolset"},
      // A file named with its folder: the second line names the folder once.
      {"/usr/share/xray-toolset/X.ele", "/usr/share/xray-toolset", "",
       "/usr/share/xray-toolset/X.ele: cannot be opened\nLooked for X.ele in "
       "/usr/share/xray-toolset"},
  };
  for (const auto& c : cases) {
    const engine::Failure missing{.Reason = engine::FailureReason::FileCannotBeOpened,
                                  .File = c.file,
                                  .LookedIn = c.lookedIn,
                                  .ShippedCopyIn = c.shipped};
    EXPECT_EQ(DescribeFailure(EnglishTexts().Failures, missing), c.expected);
  }
}

}  // namespace
}  // namespace editions
