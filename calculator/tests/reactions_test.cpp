// The table of reactions against the layouts of both editions: the binding connects a widget's
// events through it by the control's name alone, so a reaction under a name that is not laid
// out, or on a control of a kind that never sends its event, would silently never run.
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "calculator/editions/edition.h"
#include "calculator/reactions.h"

namespace calculator {
namespace {

using editions::ControlKind;

TEST(ReactionsTest, EachReactionSitsOnALaidOutControlThatSendsItsEvent) {
  for (const editions::Edition* edition : {&editions::English(), &editions::Japanese()}) {
    std::set<ControlName> listed;
    for (const ControlReactions& r : AllReactions()) {
      const std::string name(r.Control);
      SCOPED_TRACE(std::string(edition->Code) + " " + name);
      EXPECT_TRUE(listed.insert(r.Control).second) << "listed twice";
      EXPECT_EQ(ReactionsOf(r.Control), &r);
      if (editions::WindowLayoutOf(*edition, name) != nullptr) {
        EXPECT_TRUE(r.Click == nullptr && r.MouseMove == nullptr);
        continue;
      }
      const editions::ControlLayout* layout = editions::LayoutOf(*edition, name);
      ASSERT_NE(layout, nullptr) << "not laid out";
      const ControlKind kind = layout->Kind;
      EXPECT_TRUE(r.Click == nullptr || kind == ControlKind::CommandButton ||
                  kind == ControlKind::OptionButton || kind == ControlKind::CheckBox ||
                  kind == ControlKind::FileList);
      EXPECT_TRUE(r.KeyDown == nullptr || kind == ControlKind::TextBox);
      EXPECT_TRUE(r.MouseMove == nullptr || kind == ControlKind::PictureBox);
      EXPECT_EQ(r.Close, nullptr);
    }
    // No button of either window is without its reaction.
    for (const editions::ControlLayout& layout : edition->Layout) {
      if (layout.Kind == ControlKind::CommandButton) {
        const ControlReactions* r = ReactionsOf(layout.Control);
        EXPECT_TRUE(r != nullptr && r->Click != nullptr) << edition->Code << " " << layout.Control;
      }
    }
  }
  EXPECT_EQ(ReactionsOf(kRedOption), nullptr);  // the colour options are read when drawing
}

}  // namespace
}  // namespace calculator
