#include "map_images.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <cstdlib>

#include "colour_map.h"
#include "headless_qt.h"
#include "result_text.h"

namespace phantomview {
namespace {

// The pictures need a QGuiApplication for their fonts; the offscreen platform needs no display.
class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    prepareHeadlessQt(runtimeFolder_);
    app_ = new QGuiApplication(argc_, argv_);
  }
  void TearDown() override { delete app_; }

 private:
  int argc_ = 1;
  char name_[16] = "phantomview";
  char* argv_[2] = {name_, nullptr};
  PrivateRuntimeFolder runtimeFolder_;
  QGuiApplication* app_ = nullptr;
};

const auto* const qtEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

QRgb colourAt(double t) {
  const Rgb c = viridis(t);
  return qRgb(c.r, c.g, c.b);
}

// Centre pixel of a cell, from the orientation the pictures promise: x to the right, film y
// upward, depth downward.
QPoint filmPixel(const MapLayout& l, int ix, int iy) {
  return {l.plot.left() + (ix - 1) * l.pixelsPerCell + 1,
          l.plot.top() + (FilmBins - iy) * l.pixelsPerCell + 1};
}

QPoint slicePixel(const MapLayout& l, int ix, int iz) {
  return {l.plot.left() + (ix - 1) * l.pixelsPerCell + 1,
          l.plot.top() + (iz - 1) * l.pixelsPerCell + 1};
}

TEST(MapImages, HaveTheSizesOfTheirLayouts) {
  const ResultData d = testing::plainResult();
  const MapLayout film = filmMapLayout();
  const MapLayout slice = sliceMapLayout();
  EXPECT_EQ(film.plot.size(), QSize(600, 600));
  EXPECT_EQ(slice.plot.size(), QSize(600, 300));
  EXPECT_EQ(drawFilmMap(d, "t").size(), QSize(film.width, film.height));
  EXPECT_EQ(drawSliceMap(d, PrimaryKind, MapScale::Linear, "t").size(),
            QSize(slice.width, slice.height));
  EXPECT_EQ(drawProfiles(d, "t").size(), QSize(900, 840));
  for (const MapLayout& l : {film, slice}) {
    EXPECT_TRUE(QRect(0, 0, l.width, l.height).contains(l.colourBar));
    EXPECT_FALSE(l.plot.intersects(l.colourBar));
  }
}

TEST(MapImages, FilmMapPutsTheLeadHalfRightAndYUpward) {
  ResultData d = testing::plainResult();
  for (int iy = 1; iy <= FilmBins; ++iy) {
    for (int ix = 1; ix <= FilmBins; ++ix) {
      // Open half x < 20 cm bright, lead half dim, and a brightest band along y < 4 cm.
      d.filmAt(ix, iy) = ix <= 100 ? (iy <= 20 ? 2000.0 : 1000.0) : 100.0;
    }
  }
  const MapLayout l = filmMapLayout();
  const QImage image = drawFilmMap(d, "film");
  const auto pixel = [&](int ix, int iy) { return image.pixel(filmPixel(l, ix, iy)); };
  EXPECT_EQ(pixel(10, 5), colourAt(1.0));      // bottom left
  EXPECT_EQ(pixel(10, 150), colourAt(0.5));    // top left
  EXPECT_EQ(pixel(100, 150), colourAt(0.5));   // x 19.8..20 cm: still open
  EXPECT_EQ(pixel(101, 150), colourAt(0.05));  // x 20..20.2 cm: under lead
  EXPECT_EQ(pixel(190, 5), colourAt(0.05));
  // The colour bar runs from the dark bottom colour at its foot to the yellow top at its head
  // (one pixel inside its frame).
  EXPECT_GT(qGreen(image.pixel(l.colourBar.center().x(), l.colourBar.top() + 1)), 220);
  EXPECT_LT(qGreen(image.pixel(l.colourBar.center().x(), l.colourBar.bottom() - 1)), 20);
}

TEST(MapImages, SliceMapPutsDepthDownwardOnTheChosenScale) {
  ResultData d = testing::plainResult();
  for (int iz = 1; iz <= DepthBins; ++iz) {
    for (int ix = 1; ix <= FilmBins; ++ix)
      d.sliceAt(ScatteredKind, ix, iz) = iz <= 10 ? (ix <= 100 ? 1000.0 : 100.0) : 10.0;
  }
  const MapLayout l = sliceMapLayout();
  const QImage linear = drawSliceMap(d, ScatteredKind, MapScale::Linear, "slice");
  const QImage log = drawSliceMap(d, ScatteredKind, MapScale::Logarithmic, "slice");
  EXPECT_EQ(linear.pixel(slicePixel(l, 50, 1)), colourAt(1.0));  // shallow, open
  EXPECT_EQ(linear.pixel(slicePixel(l, 150, 1)), colourAt(0.1));
  EXPECT_EQ(linear.pixel(slicePixel(l, 50, 95)), colourAt(0.01));  // deep
  // Three decades from 10 to 1000: 100 lies half way on the logarithmic scale.
  EXPECT_EQ(log.pixel(slicePixel(l, 50, 1)), colourAt(1.0));
  EXPECT_EQ(log.pixel(slicePixel(l, 150, 1)), colourAt(0.5));
  EXPECT_EQ(log.pixel(slicePixel(l, 50, 95)), colourAt(0.0));
  // The primary map of the same result holds nothing and draws in the bottom colour.
  EXPECT_EQ(drawSliceMap(d, PrimaryKind, MapScale::Logarithmic, "p").pixel(slicePixel(l, 50, 1)),
            colourAt(0.0));
}

TEST(MapImages, ProfilesShadeTheLeadSideAndEncodeAsPng) {
  const QImage image = drawProfiles(testing::plainResult(), "profiles");
  // Top panel, just below its upper edge: white over the open half (x = 10 cm), grey over the
  // lead (x = 30 cm). The panel spans x 110..849 for 0..40 cm.
  EXPECT_EQ(image.pixel(110 + 740 / 4, 100), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(110 + 740 * 3 / 4, 100), qRgb(232, 232, 232));
  EXPECT_TRUE(pngBytes(image).starts_with("\x89PNG\r\n"));
}

}  // namespace
}  // namespace phantomview
