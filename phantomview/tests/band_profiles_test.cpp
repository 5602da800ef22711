// Band averaging and error propagation against values worked out by hand on a run of four
// histories, written with the real companion file writer and read back as phantomview reads it.
#include "band_profiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "companion_fixture.h"
#include "result_summary.h"
#include "view_loader.h"

namespace phantomview {
namespace {

using testing::cell;

// Four histories; in film column 1, rows 100 and 101 (y 19.8 to 20.2 cm, a band 0.4 cm wide):
//   history 1: a primary photon reaches row 100 with 2 keV,
//   history 2: a scattered photon reaches row 101 with 4 keV,
//   history 3: a scattered photon reaches row 100 with 2 keV,
//   history 4: nothing reaches the band.
// Cell means m = sum / 4 and standard errors se = s / sqrt(4), s^2 the sample variance:
//   primary   row 100: {2,0,0,0}  m 0.5  s^2 1    se 0.5
//   scattered row 100: {0,0,2,0}  m 0.5  s^2 1    se 0.5
//   scattered row 101: {0,4,0,0}  m 1    s^2 4    se 1
//   total     row 100: {2,0,2,0}  m 1    s^2 4/3  se sqrt(1/3)
//   total     row 101: {0,4,0,0}  m 1    s^2 4    se 1
// In the central slice, primary deposition with means 1 (column 99) and 3 (column 100) and
// errors 4 and 3, beside the lead edge.
companion::CompanionData fourHistories() {
  companion::CompanionData c = testing::emptyCompanion(4);
  cell(c.filmPrimary, 1, 100) = 0.5;
  cell(c.filmPrimaryError, 1, 100) = 0.5;
  cell(c.filmScattered, 1, 100) = 0.5;
  cell(c.filmScatteredError, 1, 100) = 0.5;
  cell(c.filmScattered, 1, 101) = 1.0;
  cell(c.filmScatteredError, 1, 101) = 1.0;
  cell(c.filmTotal, 1, 100) = 1.0;
  cell(c.filmTotalError, 1, 100) = std::sqrt(1.0 / 3.0);
  cell(c.filmTotal, 1, 101) = 1.0;
  cell(c.filmTotalError, 1, 101) = 1.0;
  cell(c.slicePrimary, 99, 1) = 1.0;
  cell(c.slicePrimaryError, 99, 1) = 4.0;
  cell(c.slicePrimary, 100, 1) = 3.0;
  cell(c.slicePrimaryError, 100, 1) = 3.0;
  return c;
}

TEST(BandProfiles, FilmBandErrorsAreExactAndSliceBandErrorsAddCellVariances) {
  const testing::ScratchFolder folder;
  const companion::CompanionData c = fourHistories();
  std::ostringstream warnings;
  const ViewData view = loadView(folder.writeRun("Four", testing::resultOf(c), &c), warnings);
  ASSERT_EQ(warnings.str(), "");
  ASSERT_TRUE(view.hasUncertainty());
  const ViewProfiles p = profilesOf(view, 0.4);
  ASSERT_EQ(p.filmRows.first, 100);
  ASSERT_EQ(p.filmRows.last, 101);

  // Band totals per history: total {2,4,2,0}, s^2 8/3; primary {2,0,0,0}, s^2 1; scattered
  // {0,4,2,0}, s^2 11/3. The band mean's error is s / sqrt(4) / 2 (two rows).
  EXPECT_DOUBLE_EQ(p.film.value[0], 1.0);
  EXPECT_NEAR(p.film.error[0], std::sqrt(8.0 / 3.0) / 2.0 / 2.0, 1e-12);
  // Treating the two cells as independent would give sqrt(1/3 + 1) / 2 = 0.577 instead of 0.408.
  EXPECT_GT(std::sqrt(1.0 / 3.0 + 1.0) / 2.0 - p.film.error[0], 0.15);
  EXPECT_DOUBLE_EQ(p.filmPrimary->value[0], 0.25);
  EXPECT_NEAR(p.filmPrimary->error[0], 0.25, 1e-12);
  EXPECT_DOUBLE_EQ(p.filmScattered->value[0], 0.75);
  EXPECT_NEAR(p.filmScattered->error[0], std::sqrt(11.0 / 3.0) / 2.0 / 2.0, 1e-12);

  // R = S / P = 3. From the band totals: var S 11/12, var P 1/4, cov(S, P) = -1/4 (the
  // histories' products are all 0, so cov = (0 - 1.5 x 0.5) / 3), P = 0.5:
  //   var R = (11/12 + 2 x 3 x 1/4 + 9 x 1/4) / 0.25 = 56/3.
  // Scatter fraction F = R / (1 + R) = 0.75 with error sqrt(56/3) / (1 + 3)^2.
  EXPECT_DOUBLE_EQ(p.scatterToPrimary->value[0], 3.0);
  EXPECT_NEAR(p.scatterToPrimary->error[0], std::sqrt(56.0 / 3.0), 1e-12);
  EXPECT_DOUBLE_EQ(p.scatterFraction->value[0], 0.75);
  EXPECT_NEAR(p.scatterFraction->error[0], std::sqrt(56.0 / 3.0) / 16.0, 1e-12);
  // Columns with nothing at the film: no ratio, no fraction.
  EXPECT_TRUE(std::isnan(p.scatterToPrimary->value[5]));
  EXPECT_TRUE(std::isnan(p.scatterFraction->value[5]));

  // Slice: columns 99 and 100 on the open side, mean (1 + 3) / 2 and error sqrt(16 + 9) / 2.
  ASSERT_EQ(p.bands.open.first, 99);
  ASSERT_EQ(p.bands.open.last, 100);
  EXPECT_DOUBLE_EQ(p.primaryOpen.value[0], 2.0);
  EXPECT_DOUBLE_EQ(p.primaryOpen.error[0], 2.5);
  EXPECT_DOUBLE_EQ(p.totalOpen.value[0], 2.0);
  EXPECT_DOUBLE_EQ(p.totalOpen.error[0], 2.5);
  EXPECT_DOUBLE_EQ(p.primaryLead.value[0], 0.0);

  // The profile CSV carries every profile with its error column.
  const std::string csv = profileAcrossXCsv(p, {"run line"});
  EXPECT_TRUE(csv.starts_with("# run line\n")) << csv.substr(0, 200);
  EXPECT_NE(csv.find("\nx_cm,film_keV_per_history,primary,scattered,scatter_to_primary,"
                     "scatter_fraction,film_keV_per_history_error,primary_error,"),
            std::string::npos);
  EXPECT_NE(csv.find("\n0.1,1,0.25,0.75,3,0.75,0.408248,0.25,0.478714,4.32049,0.270031\n"),
            std::string::npos);
}

TEST(BandProfiles, BandsFollowTheirWidthAroundTheCentreAndTheLeadEdge) {
  struct Case {
    double bandCm;
    int firstRow, lastRow;
  };
  const Case rows[] = {
      {2.0, 96, 105}, {0.4, 100, 101}, {0.2, 100, 101}, {0.6, 99, 102}, {40.0, 1, 200}};
  for (const Case& c : rows) {
    SCOPED_TRACE(c.bandCm);
    EXPECT_EQ(filmBandRows(c.bandCm).first, c.firstRow);
    EXPECT_EQ(filmBandRows(c.bandCm).last, c.lastRow);
  }
  const EdgeBands wide = edgeBands(2.0, FieldCellsFor(30.0));
  EXPECT_EQ(wide.open.first, 91);
  EXPECT_EQ(wide.lead.last, 110);
  // A narrow field clips the bands to its halves.
  const EdgeBands narrow = edgeBands(2.0, FieldCellsFor(1.0));
  EXPECT_EQ(narrow.open.first, 98);
  EXPECT_EQ(narrow.open.last, 100);
  EXPECT_EQ(narrow.lead.first, 101);
  EXPECT_EQ(narrow.lead.last, 103);
  EXPECT_EQ(edgeBands(2.0, FieldCellsFor(0.0)).open.Count(), 0);
}

TEST(BandProfiles, ResultFileAloneGivesMeansWithoutErrors) {
  ResultData r = testing::plainResult();
  r.histories = 1000.0;
  r.filmAt(7, 100) = 4000.0;
  r.filmAt(7, 101) = 2000.0;
  r.filmAt(7, 102) = 1e9;  // outside a 0.4 cm band
  const ViewProfiles p = profilesOf(viewOfResult(r, "r.dat"), 0.4);
  EXPECT_DOUBLE_EQ(p.film.value[6], 3.0);
  EXPECT_FALSE(p.film.hasError());
  EXPECT_FALSE(p.filmPrimary.has_value());
  EXPECT_FALSE(p.primaryOpen.hasError());
}

}  // namespace
}  // namespace phantomview
