#include "result_summary.h"

#include <gtest/gtest.h>

#include <sstream>

#include "result_text.h"

namespace phantomview {
namespace {

// A 30 cm field (x and y 5 to 35 cm at the film plane) with known signals: 2 keV per history in
// each open film cell, 0.5 under the lead and a large value outside the field that the figures
// must leave out. In the slice, 10 primary per cell in the field; scattered 5 on the open side
// and 20 under the lead, again with a large value outside the field.
ResultData knownResult() {
  ResultData d = testing::plainResult();
  d.histories = 1000.0;
  for (int iy = 1; iy <= FilmBins; ++iy) {
    for (int ix = 1; ix <= FilmBins; ++ix) {
      const bool inField = ix >= 26 && ix <= 175 && iy >= 26 && iy <= 175;
      d.filmAt(ix, iy) = !inField ? 99999.0 : ix <= 100 ? 2000.0 : 500.0;
    }
  }
  for (int iz = 1; iz <= DepthBins; ++iz) {
    for (int ix = 1; ix <= FilmBins; ++ix) {
      const bool inField = ix >= 26 && ix <= 175;
      d.sliceAt(PrimaryKind, ix, iz) = inField && iz <= 50 ? 10.0 : 0.0;
      d.sliceAt(ScatteredKind, ix, iz) = !inField ? 1000.0 : ix <= 100 ? 5.0 : 20.0;
    }
  }
  return d;
}

TEST(FieldCells, SplitsTheFieldAtTheLeadEdgeByCellCentres) {
  struct Case {
    double fieldSize;
    CellRange open, lead;
  };
  const Case cases[] = {
      {30.0, {26, 100}, {101, 175}},
      {29.8, {26, 100}, {101, 175}},  // edges at 5.1 and 34.9 cm: on the outer cell centres
      {29.6, {27, 100}, {101, 174}},
      {50.0, {1, 100}, {101, 200}},  // wider than the phantom: clipped to its 40 cm
      {0.4, {100, 100}, {101, 101}},
      {0.0, {1, 0}, {1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fieldSize);
    const FieldCells cells = fieldCells(c.fieldSize);
    EXPECT_EQ(cells.openX.first, c.open.first);
    EXPECT_EQ(cells.openX.count(), c.open.count());
    EXPECT_EQ(cells.leadX.first, c.lead.first);
    EXPECT_EQ(cells.leadX.count(), c.lead.count());
    EXPECT_EQ(cells.y.count(), c.open.count() + c.lead.count());
  }
}

TEST(SummaryFigures, AverageTheFieldHalvesInKeVPerHistory) {
  const SummaryFigures f = summaryFigures(knownResult());
  EXPECT_DOUBLE_EQ(f.meanFilmOpen.value(), 2.0);
  EXPECT_DOUBLE_EQ(f.meanFilmLead.value(), 0.5);
  EXPECT_DOUBLE_EQ(f.leadToOpen.value(), 0.25);
  EXPECT_DOUBLE_EQ(f.scatterToPrimaryOpen.value(), 0.5 * 100 / 50);
  EXPECT_DOUBLE_EQ(f.scatterToPrimaryLead.value(), 2.0 * 100 / 50);
}

TEST(SummaryFigures, LeaveRatiosWithoutSignalEmptyInsteadOfDividingByZero) {
  ResultData empty = testing::plainResult();
  const SummaryFigures f = summaryFigures(empty);
  EXPECT_DOUBLE_EQ(f.meanFilmOpen.value(), 0.0);
  EXPECT_FALSE(f.leadToOpen);
  EXPECT_FALSE(f.scatterToPrimaryOpen);
  EXPECT_FALSE(f.scatterToPrimaryLead);
  EXPECT_NE(summaryText(empty, "r.dat").find("lead / open ratio   n/a"), std::string::npos);

  empty.fieldSizeCm = 0.0;
  EXPECT_FALSE(summaryFigures(empty).meanFilmOpen);
}

TEST(SummaryText, ShowsHeadersParametersAndFigures) {
  ResultData d = knownResult();
  d.headers[1] = "  80.0 kV  3-phase 12-peak    ";
  const std::string text = summaryText(d, "work/Result.dat");
  for (const char* expected :
       {"Result file work/Result.dat\n", "\n    80.0 kV  3-phase 12-peak\n",
        "  Lead thickness      1.000 mm\n", "  Phantom thickness   10.0 cm\n",
        "  Field size          30.0 cm\n", "  FFD                 100.0 cm\n",
        "  Histories           1000\n", "(y 5.0 to 35.0 cm)", "open half  (x 5.0 to 20.0 cm)  2\n",
        "under lead (x 20.0 to 35.0 cm)  0.5\n", "lead / open ratio   0.25\n",
        "  open half           1\n", "  under lead          4\n"}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\nnot in\n" << text;
  }
}

TEST(Profiles, FollowTheFieldCentreAndTheCentralAxis) {
  ResultData d = knownResult();
  d.filmAt(30, 100) = 4000.0;  // rows 100 and 101 meet at y = 20 cm
  d.filmAt(30, 102) = 1e9;     // a row away from the centre plays no part
  const std::vector<double> across = filmProfileAcrossX(d);
  ASSERT_EQ(across.size(), 200u);
  EXPECT_DOUBLE_EQ(across[29], (4000.0 + 2000.0) / 2 / 1000.0);
  EXPECT_DOUBLE_EQ(across[150], 0.5);
  EXPECT_DOUBLE_EQ(across[0], 99.999);

  d.sliceAt(PrimaryKind, 91, 3) = 110.0;  // inside the open band x 18..20 cm
  d.sliceAt(PrimaryKind, 90, 3) = 1e9;    // just outside it
  const DepthProfiles p = centralDepthProfiles(d);
  EXPECT_EQ(p.openBand.first, 91);
  EXPECT_EQ(p.openBand.last, 100);
  EXPECT_EQ(p.leadBand.first, 101);
  EXPECT_EQ(p.leadBand.last, 110);
  ASSERT_EQ(p.primaryOpen.size(), 100u);
  EXPECT_DOUBLE_EQ(p.primaryOpen[2], (110.0 + 9 * 10.0) / 10 / 1000.0);
  EXPECT_DOUBLE_EQ(p.primaryOpen[60], 0.0);
  EXPECT_DOUBLE_EQ(p.scatteredLead[60], 0.02);
  EXPECT_DOUBLE_EQ(p.totalLead[0], 0.03);
}

TEST(Csv, PutsXAcrossAndYOrDepthDown) {
  ResultData d = knownResult();
  d.filmAt(3, 2) = 7000.0;
  const std::string film = filmMapCsv(d);
  std::istringstream lines(film);
  std::string header, row1, row2;
  std::getline(lines, header);
  std::getline(lines, row1);
  std::getline(lines, row2);
  EXPECT_TRUE(header.starts_with("y_cm/x_cm,0.1,0.3,0.5,"));
  EXPECT_TRUE(row2.starts_with("0.3,99.999,99.999,7,99.999,")) << row2;
  EXPECT_EQ(std::count(film.begin(), film.end(), '\n'), 201);
  EXPECT_EQ(std::count(header.begin(), header.end(), ','), 200);

  const std::string slice = sliceMapCsv(d, ScatteredKind);
  EXPECT_EQ(std::count(slice.begin(), slice.end(), '\n'), 101);
  EXPECT_NE(slice.find("\n0.1,1,1,"), std::string::npos);
  EXPECT_NE(depthProfilesCsv(d).find("\n0.1,0.01,0.005,0.015,0.01,0.02,0.03\n"), std::string::npos);
}

}  // namespace
}  // namespace phantomview
