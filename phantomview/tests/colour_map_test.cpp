#include "colour_map.h"

#include <gtest/gtest.h>

#include <cmath>

namespace phantomview {
namespace {

// Entries 0, 128 and 255 of the published 256-entry viridis table (channels 0..1), which the
// polynomial fit must reproduce within about 4/255.
TEST(Viridis, FollowsTheTabulatedMap) {
  struct Anchor {
    double t, r, g, b;
  };
  const Anchor anchors[] = {{0.0, 0.267004, 0.004874, 0.329415},
                            {128.0 / 255.0, 0.127568, 0.566949, 0.550556},
                            {1.0, 0.993248, 0.906157, 0.143936}};
  for (const Anchor& a : anchors) {
    SCOPED_TRACE(a.t);
    const Rgb c = viridis(a.t);
    EXPECT_NEAR(c.r, a.r * 255.0, 4.5);
    EXPECT_NEAR(c.g, a.g * 255.0, 4.5);
    EXPECT_NEAR(c.b, a.b * 255.0, 4.5);
  }
  // Brightness grows steadily along the map: what makes it readable in grey.
  double previous = -1.0;
  for (int i = 0; i <= 20; ++i) {
    const Rgb c = viridis(i / 20.0);
    const double luma = 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
    EXPECT_GT(luma, previous) << i;
    previous = luma;
  }
  EXPECT_EQ(viridis(-3.0).g, viridis(0.0).g);
  EXPECT_EQ(viridis(NAN).g, viridis(0.0).g);
}

TEST(ColourScale, SpreadsValuesLinearlyOrOverDecades) {
  const ColourScale linear = scaleFor(8.0, 0.5, false);
  EXPECT_DOUBLE_EQ(scalePosition(linear, 0.0), 0.0);
  EXPECT_DOUBLE_EQ(scalePosition(linear, 2.0), 0.25);
  EXPECT_DOUBLE_EQ(scalePosition(linear, 9.0), 1.0);

  const ColourScale log = scaleFor(1000.0, 1.0, true);
  EXPECT_DOUBLE_EQ(log.low, 1.0);
  EXPECT_NEAR(scalePosition(log, 10.0), 1.0 / 3.0, 1e-12);
  EXPECT_DOUBLE_EQ(scalePosition(log, 0.0), 0.0);
  // The smallest positive value cannot stretch the scale beyond its decades.
  EXPECT_DOUBLE_EQ(scaleFor(1e6, 1e-9, true).low, 1e6 * std::pow(10.0, -LogScaleDecades));

  // Maps without any signal, or with a single value, still draw.
  for (const ColourScale& s :
       {scaleFor(0.0, 0.0, false), scaleFor(0.0, 0.0, true), scaleFor(5.0, 5.0, true)}) {
    EXPECT_LT(s.low, s.high);
    EXPECT_FALSE(std::isnan(scalePosition(s, 0.0)));
  }
}

TEST(Diverging, RunsFromBlueThroughGreyToRedAroundZero) {
  const Rgb low = diverging(0.0), middle = diverging(0.5), high = diverging(1.0);
  EXPECT_EQ(low.b, 192);
  EXPECT_EQ(middle.r, 221);
  EXPECT_EQ(middle.b, 221);
  EXPECT_EQ(high.r, 180);
  EXPECT_EQ(diverging(NAN).g, middle.g);
  const ColourScale s = symmetricScaleFor(2.0);
  EXPECT_DOUBLE_EQ(scalePosition(s, 0.0), 0.5);
  EXPECT_DOUBLE_EQ(scalePosition(s, -2.0), 0.0);
  EXPECT_DOUBLE_EQ(scalePosition(s, 1.0), 0.75);
  EXPECT_DOUBLE_EQ(scalePosition(symmetricScaleFor(0.0), 0.0), 0.5);
}

}  // namespace
}  // namespace phantomview
