// The cursor readout: which bin the mouse picks, the frame edges, and the arrow keys.
#include <string>

#include "calculator/control_names.h"
#include "calculator/tests/scripted_window.h"

namespace calculator::testing {
namespace {

// Each test starts from a started-up window with one spectrum drawn; the cursor reacts only once a
// spectrum is on the graph.
class CursorTest : public ScriptedWindowTest {
 protected:
  void SetUp() override {
    StartUp();
    Calculate(Tent(8.0, 150));
  }
};

TEST_F(CursorTest, MouseInsideTheFramePicksTheBinAtOrRightOfIt) {
  struct Case {
    float X;
    int Bin;
    const char* Energy;
  };
  // The frame spans x 1000 to 5500 in 300 bins of 15 units, and the bin is (x - 1000) / 15 rounded
  // up: 1015 gives exactly 1, 1015.5 gives 1.03 and so bin 2; the energy shown is 0.5 per bin.
  const Case cases[] = {
      {1000.5f, 1, "0.5"},    {1015.0f, 1, "0.5"},     {1015.5f, 2, "1.0"},
      {3250.0f, 150, "75.0"}, {5499.0f, 300, "150.0"},
  };
  for (const Case& c : cases) {
    OnGraphMouseMove(window, c.X, 1000.0f);
    EXPECT_EQ(state.CursorIndex, c.Bin) << c.X;
    EXPECT_EQ(ui.Text(kCursorEnergyBox), c.Energy) << c.X;
    EXPECT_EQ(state.CursorActive, true);
    EXPECT_TRUE(ui.Visible(kCursorVerticalLine));
    EXPECT_TRUE(ui.Visible(kCursorHorizontalLine));
    // The vertical line stands on the bin's right edge, 1000 + 15 × bin, from the frame top 100 to
    // its bottom 2100.
    const float lineX = static_cast<float>(1000.0 + 15.0 * c.Bin);
    EXPECT_EQ(ui.LineEnds[std::string(kCursorVerticalLine)],
              std::make_pair(Point{lineX, 100.0f}, Point{lineX, 2100.0f}));
  }
}

TEST_F(CursorTest, ReadoutAtTheMaximumIsOneHundredPercentOnTheTopEdge) {
  // Bin 150 holds the spectrum's maximum; the horizontal line follows the bin's value, not the
  // mouse's y of 1500.
  OnGraphMouseMove(window, 3250.0f, 1500.0f);
  EXPECT_EQ(ui.Text(kCursorValueBox), "100.000");
  EXPECT_EQ(ui.LineEnds[std::string(kCursorHorizontalLine)],
            std::make_pair(Point{1000.0f, 100.0f}, Point{5500.0f, 100.0f}));
  // Bin 100 holds 8 * 0.5 = 4: half the maximum, half-way up the frame.
  PlaceCursor(window, 100);
  EXPECT_EQ(ui.Text(kCursorEnergyBox), "50.0");
  EXPECT_EQ(ui.Text(kCursorValueBox), "50.000");
  // Half the maximum sits half of the 2000-unit height above the bottom 2100, at 1100.
  EXPECT_EQ(ui.LineEnds[std::string(kCursorHorizontalLine)].first.Y, 1100.0f);
}

TEST_F(CursorTest, FrameEdgesCountAsOutside) {
  const Point edges[] = {{1000.0f, 1000.0f},
                         {5500.0f, 1000.0f},
                         {3000.0f, 100.0f},
                         {3000.0f, 2100.0f},
                         {500.0f, 2400.0f}};
  for (const Point& p : edges) {
    // Each edge is reached from an active cursor, so the checks see the edge itself clear the
    // lines and boxes.
    OnGraphMouseMove(window, 3000.0f, 1000.0f);
    ASSERT_EQ(state.CursorActive, true);
    OnGraphMouseMove(window, p.X, p.Y);
    EXPECT_EQ(state.CursorActive, false) << p.X << "," << p.Y;
    EXPECT_FALSE(ui.Visible(kCursorVerticalLine));
    EXPECT_FALSE(ui.Visible(kCursorHorizontalLine));
    EXPECT_EQ(ui.Text(kCursorEnergyBox), "");
    EXPECT_EQ(ui.Text(kCursorValueBox), "");
  }
}

TEST_F(CursorTest, ArrowKeysStepOneBinAndStopAtTheEnds) {
  // 5499 is bin 300, the last, so Right stays there.
  OnGraphMouseMove(window, 5499.0f, 1000.0f);
  OnMainWindowKeyDown(window, kKeyRight);
  EXPECT_EQ(state.CursorIndex, 300);
  EXPECT_EQ(ui.Text(kCursorEnergyBox), "150.0");
  OnMainWindowKeyDown(window, kKeyLeft);
  EXPECT_EQ(state.CursorIndex, 299);
  EXPECT_EQ(ui.Text(kCursorEnergyBox), "149.5");

  // 1001 rounds up to bin 1, the first, so Left stays there.
  OnGraphMouseMove(window, 1001.0f, 1000.0f);
  OnMainWindowKeyDown(window, kKeyLeft);
  EXPECT_EQ(state.CursorIndex, 1);
  EXPECT_EQ(ui.Text(kCursorEnergyBox), "0.5");
  OnMainWindowKeyDown(window, kKeyRight);
  EXPECT_EQ(ui.Text(kCursorEnergyBox), "1.0");
  OnMainWindowKeyDown(window, 38);  // up arrow: nothing
  EXPECT_EQ(state.CursorIndex, 2);

  // Outside the frame the keys do nothing.
  OnGraphMouseMove(window, 900.0f, 1000.0f);
  // With the cursor inactive the index keeps its last value and the energy box stays empty.
  OnMainWindowKeyDown(window, kKeyRight);
  EXPECT_EQ(state.CursorIndex, 2);
  EXPECT_EQ(ui.Text(kCursorEnergyBox), "");
}

TEST(CursorBeforeCalculation, MouseAndKeysDoNothing) {
  Harness h;
  h.StartUp();
  // A sentinel text: with no spectrum drawn, the reactions must not write to the box.
  h.ui.SetText(kCursorEnergyBox, "unchanged");
  OnGraphMouseMove(h.window, 3000.0f, 1000.0f);
  OnMainWindowKeyDown(h.window, kKeyRight);
  EXPECT_EQ(h.state.CursorActive, false);
  EXPECT_FALSE(h.ui.Visible(kCursorVerticalLine));
  EXPECT_EQ(h.ui.Text(kCursorEnergyBox), "unchanged");
}

}  // namespace
}  // namespace calculator::testing
