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
    const FieldCells cells = FieldCellsFor(c.fieldSize);
    EXPECT_EQ(cells.openX.first, c.open.first);
    EXPECT_EQ(cells.openX.Count(), c.open.Count());
    EXPECT_EQ(cells.leadX.first, c.lead.first);
    EXPECT_EQ(cells.leadX.Count(), c.lead.Count());
    EXPECT_EQ(cells.y.Count(), c.open.Count() + c.lead.Count());
  }
}

SummaryFigures summaryFigures(const ResultData& d) {
  return viewOfResult(d, "r.dat").summary;
}

TEST(SummaryFigures, AverageTheFieldHalvesInKeVPerHistory) {
  const SummaryFigures f = summaryFigures(knownResult());
  EXPECT_DOUBLE_EQ(f.meanFilmOpen.value, 2.0);
  EXPECT_DOUBLE_EQ(f.meanFilmLead.value, 0.5);
  EXPECT_DOUBLE_EQ(f.leadToOpen.value, 0.25);
  EXPECT_DOUBLE_EQ(f.scatterToPrimarySliceOpen.value, 0.5 * 100 / 50);
  EXPECT_DOUBLE_EQ(f.scatterToPrimarySliceLead.value, 2.0 * 100 / 50);
  // A result file alone has no errors and does not split the film signal.
  EXPECT_FALSE(f.meanFilmOpen.hasError());
  EXPECT_FALSE(f.scatterToPrimaryFilmOpen.known());
}

TEST(SummaryFigures, LeaveRatiosWithoutSignalEmptyInsteadOfDividingByZero) {
  ResultData empty = testing::plainResult();
  const SummaryFigures f = summaryFigures(empty);
  EXPECT_DOUBLE_EQ(f.meanFilmOpen.value, 0.0);
  EXPECT_FALSE(f.leadToOpen.known());
  EXPECT_FALSE(f.scatterToPrimarySliceOpen.known());
  EXPECT_FALSE(f.scatterToPrimarySliceLead.known());
  EXPECT_NE(summaryText(viewOfResult(empty, "r.dat"), "r.dat").find("lead / open ratio   n/a"),
            std::string::npos);

  empty.fieldSizeCm = 0.0;
  EXPECT_FALSE(summaryFigures(empty).meanFilmOpen.known());
}

TEST(SummaryFigures, ScatterFractionFollowsFromTheRatio) {
  // F = R / (1 + R) = 0.75 for R = 3, error 0.4 / (1 + 3)^2 = 0.025.
  const Estimate f = scatterFractionOf({3.0, 0.4});
  EXPECT_DOUBLE_EQ(f.value, 0.75);
  EXPECT_DOUBLE_EQ(f.error, 0.025);
  EXPECT_FALSE(scatterFractionOf({}).known());
}

TEST(SummaryText, ShowsValuesWithTheirErrorsToTwoSignificantDigits) {
  struct Case {
    double value, error;
    const char* shown;
  };
  const Case cases[] = {
      {0.55237, 0.00351, "0.5524 \u00b1 0.0035"},
      {4.4017e-4, 3.21e-6, "(4.402 \u00b1 0.032)e-04"},
      {24.71, 1.7, "24.7 \u00b1 1.7"},
      {123456.0, 789.0, "(1.2346 \u00b1 0.0079)e+05"},
      {-0.00001, 0.0012, "0.0000 \u00b1 0.0012"},  // no "-0.0000"
      {2.0, NAN, "2"},                             // no error known
      {2.0, 0.0, "2"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(formatWithError(c.value, c.error), c.shown) << c.value << " " << c.error;
}

TEST(SummaryText, ShowsHeadersParametersAndFigures) {
  ResultData d = knownResult();
  d.headers[1] = "  80.0 kV  3-phase 12-peak    ";
  const std::string text = summaryText(viewOfResult(d, "Result.dat"), "work/Result.dat");
  for (const char* expected :
       {"Result file work/Result.dat\n", "\n    80.0 kV  3-phase 12-peak\n",
        "  Lead thickness      1.000 mm\n", "  Phantom thickness   10.0 cm\n",
        "  Field size          30.0 cm\n", "  FFD                 100.0 cm\n",
        "  Histories           1000\n", "(y 5.0 to 35.0 cm)", "open half  (x 5.0 to 20.0 cm)  2\n",
        "under lead (x 20.0 to 35.0 cm)  0.5\n", "lead / open ratio   0.25\n",
        "  open half           1\n", "  under lead          4\n",
        "  not known: the result file does not split the film signal",
        "summed over depth 0 to 10.0 cm (the whole phantom) across"}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\nnot in\n" << text;
  }
}

// The slice is scored to 20 cm: a thicker phantom's slice figures say so instead of claiming
// every depth.
TEST(SummaryText, SliceFiguresNameTheDepthsScored) {
  const struct {
    double thicknessCm;
    const char* depths;
  } cases[] = {
      {20.0, "depth 0 to 20.0 cm (the whole phantom)"},
      {25.0,
       "depth 0 to 20.0 cm only (the phantom is 25.0 cm thick; deeper deposits are not "
       "scored)"},
  };
  for (const auto& c : cases) {
    ResultData d = knownResult();
    d.phantomThicknessCm = c.thicknessCm;
    const std::string text = summaryText(viewOfResult(d, "Result.dat"), "Result.dat");
    EXPECT_NE(text.find(std::string("summed over ") + c.depths), std::string::npos) << text;
    EXPECT_EQ(text.find("all depths"), std::string::npos);
  }
}

TEST(Profiles, FollowTheFieldCentreAndTheLeadEdge) {
  ResultData d = knownResult();
  d.filmAt(30, 100) = 4000.0;  // rows 100 and 101 meet at y = 20 cm
  d.filmAt(30, 102) = 1e9;     // a row outside a 0.4 cm band plays no part
  const ViewProfiles narrow = profilesOf(viewOfResult(d, "r.dat"), 0.4);
  ASSERT_EQ(narrow.film.value.size(), 200u);
  EXPECT_DOUBLE_EQ(narrow.film.value[29], (4000.0 + 2000.0) / 2 / 1000.0);
  EXPECT_DOUBLE_EQ(narrow.film.value[150], 0.5);
  EXPECT_DOUBLE_EQ(narrow.film.value[0], 99.999);

  d.sliceAt(PrimaryKind, 91, 3) = 110.0;  // inside the open band x 18..20 cm
  d.sliceAt(PrimaryKind, 90, 3) = 1e9;    // just outside it
  const ViewProfiles p = profilesOf(viewOfResult(d, "r.dat"), 2.0);
  EXPECT_EQ(p.bands.open.first, 91);
  EXPECT_EQ(p.bands.open.last, 100);
  EXPECT_EQ(p.bands.lead.first, 101);
  EXPECT_EQ(p.bands.lead.last, 110);
  ASSERT_EQ(p.primaryOpen.value.size(), 100u);
  EXPECT_DOUBLE_EQ(p.primaryOpen.value[2], (110.0 + 9 * 10.0) / 10 / 1000.0);
  EXPECT_DOUBLE_EQ(p.primaryOpen.value[60], 0.0);
  EXPECT_DOUBLE_EQ(p.scatteredLead.value[60], 0.02);
  EXPECT_DOUBLE_EQ(p.totalLead.value[0], 0.03);
}

TEST(Csv, PutsXAcrossAndYOrDepthDown) {
  ResultData d = knownResult();
  d.filmAt(3, 2) = 7000.0;
  const ViewData view = viewOfResult(d, "r.dat");
  const std::string film = filmMapCsv(view.film, MapValues::Mean, {"run"});
  std::istringstream lines(film);
  std::string comment, header, row1, row2;
  std::getline(lines, comment);
  EXPECT_EQ(comment, "# run");
  std::getline(lines, comment);
  EXPECT_EQ(comment, "# means per history");
  std::getline(lines, header);
  std::getline(lines, row1);
  std::getline(lines, row2);
  EXPECT_TRUE(header.starts_with("y_cm/x_cm,0.1,0.3,0.5,"));
  EXPECT_TRUE(row2.starts_with("0.3,99.999,99.999,7,99.999,")) << row2;
  EXPECT_EQ(std::count(film.begin(), film.end(), '\n'), 203);
  EXPECT_EQ(std::count(header.begin(), header.end(), ','), 200);

  const std::string slice = sliceMapCsv(view.sliceScattered, MapValues::Mean, {});
  EXPECT_EQ(std::count(slice.begin(), slice.end(), '\n'), 102);
  EXPECT_NE(slice.find("\n0.1,1,1,"), std::string::npos);
  const std::string depth = depthProfilesCsv(profilesOf(view, 2.0), {"run"});
  EXPECT_TRUE(
      depth.starts_with("# run\n# slice columns averaged per depth: open side x 18.0 to "
                        "20.0 cm, lead side x 20.0 to 22.0 cm\nz_cm,primary_open,"));
  EXPECT_NE(depth.find("\n0.1,0.01,0.005,0.015,0.01,0.02,0.03\n"), std::string::npos);
}

}  // namespace
}  // namespace phantomview
