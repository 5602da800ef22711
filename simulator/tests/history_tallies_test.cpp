// The per-history bookkeeping, its exact sums and the statistics drawn from them.
#include "history_tallies.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "run_statistics.h"
#include "study_run.h"
#include "test_support.h"
#include "transport.h"

namespace phantomrun {
namespace {

InputData fixtureInput() {
  testing::ScratchDirectory dir;
  testing::copyFixtures(dir);
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path);
  InputData in = loadInputData();
  std::filesystem::current_path(previous);
  return in;
}

const xray::FieldCells Field = xray::FieldCellsFor(30.0);

// A history's contribution to a cell is the sum of all its deposits there: its square, not the
// sum of the deposits' squares, enters the sum of squares. Histories that score nothing count
// in N all the same.
TEST(HistoryTalliesTest, ContributionsArePerHistory) {
  auto t = std::make_unique<HistoryTallies>(makeRegionMap(Field));
  const int32_t slice = SlicePrimaryOffset + (50 - 1) * 100 + (3 - 1);
  t->beginHistory(0);
  t->depositInSlice(PhotonKind::Primary, 50, 3, 1.0);
  t->depositInSlice(PhotonKind::Primary, 50, 3, 2.0);
  t->scoreFilm(PhotonKind::Scattered, 50, 100, 5.0);
  t->endHistory();
  t->beginHistory(1);
  t->depositInSlice(PhotonKind::Primary, 50, 3, 4.0);
  t->endHistory();
  t->beginHistory(2);  // nothing scored
  t->endHistory();
  t->endChunk();
  const ExactSums& e = t->exact;
  EXPECT_EQ(e.histories, 3u);
  EXPECT_EQ(toDouble(e.sum[slice]), 7.0);
  EXPECT_EQ(toDouble(e.squares[slice]), 9.0 + 16.0);
  const int32_t film = FilmScatteredOffset + (50 - 1) * 200 + (100 - 1);
  EXPECT_EQ(toDouble(e.sum[film]), 5.0);
  // Column 50 and row 100 lie in the open half of a 30 cm field.
  EXPECT_EQ(toDouble(e.regionSum[SlicePrimaryOpen]), 7.0);
  EXPECT_EQ(toDouble(e.regionProducts[productIndex(SlicePrimaryOpen, FilmScatteredOpen)]), 15.0);

  companion::CompanionData d;
  describeStatistics(e, Field, d);
  const std::size_t at = (3 - 1) * 200 + (50 - 1);
  EXPECT_DOUBLE_EQ(d.slicePrimary.values[at], 7.0 / 3);
  // Samples 3, 4, 0: variance of the mean ((9 + 16) / 3 - (7/3)^2) / 2.
  EXPECT_DOUBLE_EQ(d.slicePrimaryError.values[at], std::sqrt((25.0 / 3 - 49.0 / 9) / 2));
}

TEST(HistoryTalliesTest, ExactSumsSurviveTheirWords) {
  ExactSums a;
  a.sum[0] = toExact(123.456);
  a.squares[MomentCells - 1] = -toExact(1e18);
  a.regionProducts[RegionProducts - 1] = toExact(0x1p-64);
  const std::vector<uint64_t> words = toWords(a);
  ExactSums b;
  ASSERT_TRUE(fromWords(words, 42, b));
  EXPECT_EQ(b.sum, a.sum);
  EXPECT_EQ(b.squares, a.squares);
  EXPECT_EQ(b.regionProducts, a.regionProducts);
  EXPECT_EQ(b.histories, 42u);
  EXPECT_FALSE(fromWords(std::vector<uint64_t>(words.size() - 2), 42, b));
  EXPECT_EQ(toDouble(toExact(123.456)), 123.456);
}

TEST(HistoryTalliesTest, SharesCoverEveryChunkOnceAndDifferByAtMostOne) {
  for (const uint64_t chunks : {1u, 2u, 7u, 61u}) {
    for (const int32_t parts : {1, 2, 3, 8}) {
      uint64_t covered = 0, smallest = chunks, largest = 0;
      for (int32_t k = 1; k <= parts; ++k) {
        const ChunkRange r = partOfChunks(chunks, k, parts);
        ASSERT_EQ(r.first, covered) << chunks << " chunks, part " << k << "/" << parts;
        covered = r.end;
        smallest = std::min(smallest, r.end - r.first);
        largest = std::max(largest, r.end - r.first);
      }
      EXPECT_EQ(covered, chunks);
      EXPECT_LE(largest - smallest, 1u);
    }
  }
}

// The reference run's bookkeeping sees every score of the film map with the photon's kind:
// primary plus scattered equals the described film map within its float rounding, and both
// kinds occur.
TEST(HistoryTalliesTest, PrimaryAndScatteredFilmAddUpToTheFilmMap) {
  const InputData in = fixtureInput();
  const auto tables = makeTransportTables(in);
  auto state = std::make_unique<TransportState>();
  auto history = std::make_unique<HistoryTallies>(makeRegionMap(Field));
  state->tallies.history = history.get();
  UniformGenerator g;
  initialise(g);
  UniformStream uniforms = streamFrom(g);
  int64_t next = 0;
  for (int32_t ib = 2; ib <= in.spectrum.binLimit; ++ib)
    runRecordedBin(*tables, *state, uniforms, ib,
                   binPhotonCount(in.spectrum, in.parameters.histories, ib), next);
  history->endChunk();
  const ExactSums& e = history->exact;
  EXPECT_EQ(e.histories, static_cast<uint64_t>(next));
  double primary = 0.0, scattered = 0.0;
  for (int32_t ix = 1; ix <= 200; ++ix) {
    for (int32_t iy = 1; iy <= 200; ++iy) {
      const int32_t local = (ix - 1) * 200 + (iy - 1);
      const double p = toDouble(e.sum[FilmPrimaryOffset + local]);
      const double s = toDouble(e.sum[FilmScatteredOffset + local]);
      primary += p;
      scattered += s;
      const double film = state->tallies.film.at(ix, iy);
      // Each float addition rounds by at most 2^-24 of the running sum; the exact sums resolve
      // 2^-64 keV (cells that only photons of negligible lead weight reach).
      ASSERT_NEAR(p + s, film, film * 1e-5 + 0x1p-64) << ix << ", " << iy;
    }
  }
  EXPECT_GT(primary, 0.0);
  EXPECT_GT(scattered, 0.0);

  companion::CompanionData d;
  describeStatistics(e, Field, d);
  for (std::size_t c = 0; c < d.filmTotal.values.size(); ++c) {
    ASSERT_NEAR(d.filmPrimary.values[c] + d.filmScattered.values[c], d.filmTotal.values[c],
                d.filmTotal.values[c] * 1e-12);
  }
}

// The reported standard errors against the spread of 30 independent runs (seeds 1 to 30, the
// same inputs; the seeds are fixed, so the test is deterministic).
constexpr int Runs = 30;

std::vector<companion::CompanionData> independentRuns(const InputData& in) {
  const auto tables = makeTransportTables(in);
  const RegionMap regions = makeRegionMap(Field);
  const HistoryPlan plan = planHistories(in.spectrum, in.parameters.histories);
  std::vector<companion::CompanionData> runs(Runs);
  for (int s = 0; s < Runs; ++s) {
    const ExactSums sums = runSeeded(*tables, plan, regions, static_cast<uint64_t>(s + 1), 1,
                                     {0, plan.chunks()}, nullptr);
    describeStatistics(sums, Field, runs[static_cast<std::size_t>(s)]);
  }
  return runs;
}

// For every cell c, the variance of its 30 means across the runs against the mean of the 30
// reported squared errors; the ratio of their sums over the cells,
//   R = sum_c var_runs(mean_c) / sum_c avg_runs(error_c^2),
// is 1 when the errors are right, within a few per cent for the thousands of cells with scores.
// Tolerance: |R - 1| < 0.15.
double spreadRatio(const std::vector<companion::CompanionData>& runs,
                   companion::Map companion::CompanionData::*mean,
                   companion::Map companion::CompanionData::*error) {
  double observed = 0.0, reported = 0.0;
  for (std::size_t c = 0; c < (runs[0].*mean).values.size(); ++c) {
    double sum = 0.0, squares = 0.0, errors = 0.0;
    for (const auto& r : runs) {
      const double x = (r.*mean).values[c];
      sum += x;
      squares += x * x;
      errors += (r.*error).values[c] * (r.*error).values[c];
    }
    const double average = sum / Runs;
    observed += (squares / Runs - average * average) * Runs / (Runs - 1);
    reported += errors / Runs;
  }
  return observed / reported;
}

// The slice maps, in water 500 times denser (1 cm of it): a photon's free path is then far
// shorter than a cell, so a history often deposits several times in one slice cell. Errors
// computed per deposit instead of per history come out too small for the scattered map
// (R = 1.26 instead of 0.99 when each deposit is moved into the sums on its own), and fail.
TEST(HistoryTalliesTest, SliceErrorsMatchTheSpreadOfIndependentRuns) {
  InputData in = fixtureInput();
  in.material.density *= 500.0f;
  in.parameters.phantomThickness = 1.0f;
  in.parameters.histories = 3000.0f;
  using D = companion::CompanionData;
  const auto runs = independentRuns(in);
  EXPECT_NEAR(spreadRatio(runs, &D::slicePrimary, &D::slicePrimaryError), 1.0, 0.15);
  EXPECT_NEAR(spreadRatio(runs, &D::sliceScattered, &D::sliceScatteredError), 1.0, 0.15);
}

// The film maps and the summary figures, on the fixture as it is. For a figure, the z-scores
// of the 30 runs against their average, with the reported errors, have a mean square
// (chi-square over 29 degrees of freedom) between 0.5 and 1.6 in all but 0.5 % of cases.
TEST(HistoryTalliesTest, FilmAndSummaryErrorsMatchTheSpreadOfIndependentRuns) {
  InputData in = fixtureInput();
  in.parameters.histories = 20000.0f;
  using D = companion::CompanionData;
  const auto runs = independentRuns(in);
  EXPECT_NEAR(spreadRatio(runs, &D::filmTotal, &D::filmTotalError), 1.0, 0.15);
  EXPECT_NEAR(spreadRatio(runs, &D::filmScattered, &D::filmScatteredError), 1.0, 0.15);

  using S = companion::SummaryFigures;
  for (auto figure :
       {&S::meanFilmOpen, &S::meanFilmLead, &S::leadToOpen, &S::scatterToPrimarySliceOpen,
        &S::scatterToPrimaryFilmOpen, &S::scatterToPrimaryFilmLead}) {
    double sum = 0.0;
    for (const auto& r : runs)
      sum += (r.summary.*figure).value;
    const double average = sum / Runs;
    double z2 = 0.0;
    for (const auto& r : runs) {
      const double z = ((r.summary.*figure).value - average) / (r.summary.*figure).error;
      z2 += z * z;
    }
    const double chi2 = z2 / (Runs - 1);
    EXPECT_GT(chi2, 0.5);
    EXPECT_LT(chi2, 1.6);
  }
}

}  // namespace
}  // namespace phantomrun
