// The two resource sets: the same controls carry captions in both, apart from the label the
// Japanese main window does not have.
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "calculator/editions/edition.h"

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

}  // namespace
}  // namespace editions
