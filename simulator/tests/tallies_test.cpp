/*
 * Checks the binning and scoring primitives against hand-worked cases: coordinate-to-bin
 * truncation, which deposits the slice and film maps accept, and single-precision accumulation in
 * each cell.
 */
#include "tallies.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace phantomrun {
namespace {

// The cases follow index = truncate(5 × coordinate) + 1, with 0 for anything outside 1..bins. For
// example, 0.19 gives 0.95, hence 1. Also, -0.1 gives -0.5, which truncates to 0, hence 1, while
// -0.2 gives -1, hence 0.
TEST(TalliesTest, BinIndexTruncatesFiveTimesTheCoordinate) {
  struct Case {
    float coordinate;
    int32_t bins, index;
  };
  const Case cases[] =
      {
          {39.99f, FilmBins, 200}, {0.19f, FilmBins, 1},     {0.2f, FilmBins, 2},
          {40.0f, FilmBins, 0},    {19.99f, DepthBins, 100}, {20.0f, DepthBins, 0},
          {-0.1f, FilmBins, 1},  // truncation toward zero
          {-0.2f, FilmBins, 0},    {NAN, FilmBins, 0},
      };
  for (const Case& c : cases) {
    EXPECT_EQ(binIndex(c.coordinate, c.bins), c.index) << c.coordinate;
  }
}

TEST(TalliesTest, SliceTakesBothLimitsAndDropsTheRest) {
  auto t = std::make_unique<Tallies>();
  depositInSlice(*t, PrimaryKind, 10.0f, 19.75f, 1.0f, 1.0f);
  depositInSlice(*t, PrimaryKind, 10.0f, 20.25f, 1.0f, 2.0f);
  // Only the second coordinates in [19.75, 20.25] land. Both limits count, and values just outside
  // them are dropped. The two kept primaries share cell (51, 6), so 1 + 2 = 3.
  depositInSlice(*t, PrimaryKind, 10.0f, 19.7499f, 1.0f, 100.0f);
  depositInSlice(*t, PrimaryKind, 10.0f, 20.2501f, 1.0f, 100.0f);
  depositInSlice(*t, ScatteredKind, 10.0f, 20.0f, 20.0f, 100.0f);  // below the 20 cm map
  depositInSlice(*t, ScatteredKind, 10.0f, 20.0f, 19.99f, 4.0f);
  EXPECT_EQ(t->slice.at(PrimaryKind, 51, 6), 3.0f);
  EXPECT_EQ(t->slice.at(ScatteredKind, 51, 100), 4.0f);
  float total = 0.0f;
  for (float cell : t->slice.cells)
    total += cell;
  EXPECT_EQ(total, 7.0f);

  scoreFilm(*t, 39.99f, 0.19f, 5.0f);
  scoreFilm(*t, 40.0f, 10.0f, 5.0f);
  EXPECT_EQ(t->film.at(200, 1), 5.0f);
}

// Each deposit goes through accumulate, so a large cell can swallow a small addition.
TEST(TalliesTest, SumsAreRoundedToSinglePrecisionAtEveryAddition) {
  float cell = 16777216.0f;  // 2^24: adding 1 is lost in single precision
  accumulate(cell, 1.0f);
  EXPECT_EQ(cell, 16777216.0f);
}

}  // namespace
}  // namespace phantomrun
