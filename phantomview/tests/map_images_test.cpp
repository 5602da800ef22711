#include "map_images.h"
#include "profile_images.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPainter>
#include <cmath>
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

const auto* const RegisteredQtEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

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

PictureOptions plain(MapScale scale = MapScale::Linear) {
  return {scale, NoisyCells::Mark, {"Beam: test", "Geometry: test"}};
}

TEST(MapImages, HaveTheSizesOfTheirLayoutsAndAFooter) {
  const ViewData v = viewOfResult(testing::plainResult(), "r.dat");
  const MapLayout film = filmMapLayout();
  const MapLayout slice = sliceMapLayout(shownDepthRows(10.0));
  EXPECT_EQ(film.plot.size(), QSize(600, 600));
  EXPECT_EQ(slice.plot.size(), QSize(600, 150));  // 10 cm of phantom, not the scored 20 cm
  const QImage filmImage = drawFilmMap(v.film, "t", plain());
  const QImage sliceImage = drawSliceMap(v.slicePrimary, 10.0, "t", plain());
  EXPECT_EQ(filmImage.width(), film.width);
  EXPECT_GT(filmImage.height(), film.height + 30);  // the footer's lines
  EXPECT_EQ(sliceImage.width(), slice.width);
  EXPECT_GT(sliceImage.height(), slice.height + 30);
  EXPECT_EQ(drawProfiles(profilesOf(v, 2.0), v.summary, 10.0, "t", plain()).width(), 1000);
  for (const MapLayout& l : {film, slice}) {
    EXPECT_TRUE(QRect(0, 0, l.width, l.height).contains(l.colourBar));
    EXPECT_FALSE(l.plot.intersects(l.colourBar));
  }
  struct Depth {
    double thicknessCm;
    int rows;
  };
  for (const Depth& d :
       {Depth{10.0, 50}, Depth{10.1, 51}, Depth{0.0, 1}, Depth{20.0, 100}, Depth{35.0, 100}})
    EXPECT_EQ(shownDepthRows(d.thicknessCm), d.rows) << d.thicknessCm;
}

TEST(MapImages, FilmMapPutsTheLeadHalfRightAndYUpwardOnEitherScale) {
  ResultData d = testing::plainResult();
  d.histories = 1000.0;
  for (int iy = 1; iy <= FilmBins; ++iy) {
    for (int ix = 1; ix <= FilmBins; ++ix) {
      // Open half x < 20 cm bright, lead half dim, and a brightest band along y < 4 cm.
      d.filmAt(ix, iy) = ix <= 100 ? (iy <= 20 ? 2000.0 : 1000.0) : 100.0;
    }
  }
  const ViewData v = viewOfResult(d, "r.dat");
  const MapLayout l = filmMapLayout();
  const QImage image = drawFilmMap(v.film, "film", plain());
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

  // --scale log reaches the film map too: 0.1 to 2 keV per history, 1 at log(10) / log(20).
  const QImage log = drawFilmMap(v.film, "film", plain(MapScale::Logarithmic));
  EXPECT_EQ(log.pixel(filmPixel(l, 10, 150)), colourAt(std::log(10.0) / std::log(20.0)));
  EXPECT_EQ(log.pixel(filmPixel(l, 190, 5)), colourAt(0.0));
}

TEST(MapImages, SliceMapPutsDepthDownwardAndStopsAtThePhantomOrTheScoring) {
  ResultData d = testing::plainResult();
  d.phantomThicknessCm = 20.0;
  for (int iz = 1; iz <= DepthBins; ++iz) {
    for (int ix = 1; ix <= FilmBins; ++ix)
      d.sliceAt(ScatteredKind, ix, iz) = iz <= 10 ? (ix <= 100 ? 1000.0 : 100.0) : 10.0;
  }
  const ViewData v = viewOfResult(d, "r.dat");
  const MapLayout l = sliceMapLayout(100);
  const QImage linear = drawSliceMap(v.sliceScattered, 20.0, "slice", plain());
  const QImage log = drawSliceMap(v.sliceScattered, 20.0, "slice", plain(MapScale::Logarithmic));
  EXPECT_EQ(linear.pixel(slicePixel(l, 50, 1)), colourAt(1.0));  // shallow, open
  EXPECT_EQ(linear.pixel(slicePixel(l, 150, 1)), colourAt(0.1));
  EXPECT_EQ(linear.pixel(slicePixel(l, 50, 95)), colourAt(0.01));  // deep
  // Three decades from 10 to 1000: 100 lies half way on the logarithmic scale.
  EXPECT_EQ(log.pixel(slicePixel(l, 50, 1)), colourAt(1.0));
  EXPECT_EQ(log.pixel(slicePixel(l, 150, 1)), colourAt(0.5));
  EXPECT_EQ(log.pixel(slicePixel(l, 50, 95)), colourAt(0.0));
  // The primary map of the same result holds nothing and draws in the bottom colour.
  EXPECT_EQ(drawSliceMap(v.slicePrimary, 20.0, "p", plain(MapScale::Logarithmic))
                .pixel(slicePixel(l, 50, 1)),
            colourAt(0.0));

  // A 10 cm phantom: the picture ends at 10 cm, with the x axis right below it.
  const QImage shallow = drawSliceMap(v.sliceScattered, 10.0, "slice", plain());
  const MapLayout s = sliceMapLayout(50);
  EXPECT_EQ(shallow.pixel(slicePixel(s, 50, 50)), colourAt(0.01));
  EXPECT_EQ(shallow.pixel(s.plot.left() + 5, s.plot.bottom() + 8), qRgb(255, 255, 255));
  // A 30 cm phantom: scoring ends at 20 cm, marked by red dashes along the bottom.
  const QImage deep = drawSliceMap(v.sliceScattered, 30.0, "slice", plain());
  int red = 0;
  for (int x = l.plot.left(); x < l.plot.left() + 100; ++x) {
    const QRgb p = deep.pixel(x, l.plot.bottom());
    red += qRed(p) > 180 && qGreen(p) < 80;
  }
  EXPECT_GT(red, 20);
}

TEST(MapImages, NoisyCellsAreMarkedMaskedOrShown) {
  CellMap map{FilmBins, FilmBins, std::vector<double>(FilmBins * FilmBins, 1.0),
              std::vector<double>(FilmBins * FilmBins, 0.1)};
  map.error[map.index(10, 10)] = 0.6;  // relative error 60 %: noise
  const MapLayout l = filmMapLayout();
  const auto corner = [&](const QImage& i, int ix, int iy) {
    return i.pixel(filmPixel(l, ix, iy) - QPoint(1, 1));
  };
  const auto centre = [&](const QImage& i, int ix, int iy) {
    return i.pixel(filmPixel(l, ix, iy));
  };
  PictureOptions options = plain();
  const QImage marked = drawFilmMap(map, "m", options);
  EXPECT_EQ(corner(marked, 10, 10), colourAt(1.0));
  EXPECT_EQ(centre(marked, 10, 10), qRgb(0, 0, 0));  // black on the light top colour
  EXPECT_EQ(centre(marked, 20, 20), colourAt(1.0));
  options.noisy = NoisyCells::Mask;
  const QImage masked = drawFilmMap(map, "m", options);
  EXPECT_EQ(corner(masked, 10, 10), qRgb(200, 200, 200));
  EXPECT_EQ(centre(masked, 10, 10), qRgb(200, 200, 200));
  options.noisy = NoisyCells::Show;
  EXPECT_EQ(centre(drawFilmMap(map, "m", options), 10, 10), colourAt(1.0));
}

TEST(MapImages, RelativeErrorMapLeavesCellsWithoutAMeaningfulErrorGrey) {
  CellMap map{FilmBins, FilmBins, std::vector<double>(FilmBins * FilmBins, 0.0),
              std::vector<double>(FilmBins * FilmBins, 0.0)};
  map.mean[map.index(10, 10)] = 2.0;
  map.error[map.index(10, 10)] = 0.5;  // 25 %
  // Reached only by photons of negligible weight: an error below the companion file's
  // resolution, 0, which is no 0 % error.
  map.mean[map.index(20, 20)] = 1e-18;
  const MapLayout l = filmMapLayout();
  const QImage image = drawRelativeErrorMap(map, "e", plain());
  EXPECT_EQ(image.pixel(filmPixel(l, 10, 10)), colourAt(0.25));
  EXPECT_EQ(image.pixel(filmPixel(l, 20, 20)), qRgb(200, 200, 200));
  EXPECT_EQ(image.pixel(filmPixel(l, 30, 30)), qRgb(200, 200, 200));  // nothing reached it
}

TEST(MapImages, ProfilesShadeTheLeadSideAndKeepEveryCurveVisible) {
  ResultData d = testing::plainResult();
  // Under the lead only scattered deposition: the total equals it, and used to hide it.
  for (int iz = 1; iz <= DepthBins; ++iz) {
    for (int ix = 101; ix <= 110; ++ix)
      d.sliceAt(ScatteredKind, ix, iz) = 1000.0 * (DepthBins + 1 - iz);
  }
  const ViewData v = viewOfResult(d, "r.dat");
  const QImage image = drawProfiles(profilesOf(v, 2.0), v.summary, 10.0, "profiles", plain());
  // Top panel, just below its upper edge: white over the open half (x = 10 cm), grey over the
  // lead (x = 30 cm). The panel spans x 110..959 for 0..40 cm.
  EXPECT_EQ(image.pixel(110 + 850 / 4, 100), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(110 + 850 * 3 / 4, 100), qRgb(232, 232, 232));
  // The lead-side depth panel (right half, below the film panel) shows orange between the
  // total's dashes.
  int orange = 0;
  for (int y = 430; y < image.height() - 100; ++y) {
    for (int x = 570; x < 955; ++x) {
      const QRgb p = image.pixel(x, y);
      orange += qRed(p) > 170 && qGreen(p) > 60 && qGreen(p) < 140 && qBlue(p) < 70;
    }
  }
  EXPECT_GT(orange, 40);
  EXPECT_TRUE(pngBytes(image).starts_with("\x89PNG\r\n"));
}

TEST(MapImages, JapaneseTextFindsItsGlyphs) {
  // A character the fonts lack is drawn as the same empty box as any other; a Japanese one
  // must come out differently.
  const auto drawn = [](const QString& s) {
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(pictureFont(24));
    painter.setPen(Qt::black);
    painter.drawText(QRect(0, 0, 40, 40), Qt::AlignCenter, s);
    return image;
  };
  const QImage kan = drawn(QStringLiteral("\u7ba1"));  // 管
  EXPECT_NE(kan, drawn(QStringLiteral("\ue000")));     // a private-use character
  EXPECT_NE(kan, drawn(QString()));
}

}  // namespace
}  // namespace phantomview
