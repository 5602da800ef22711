// Comparing two results: z-scores of the summary figures against hand-computed values, the
// verdict under the stated criterion, and the combined errors of difference maps and profiles.
#include "comparison.h"

#include <gtest/gtest.h>

#include <cmath>

#include "result_text.h"

namespace phantomview {
namespace {

// A view built from the plain result alone, with no companion file, so its summary figures carry
// no errors until a test sets them.
ViewData plainView(const char* name) {
  return viewOfResult(testing::plainResult(), name);
}

TEST(Comparison, JudgesEveryFigureByItsZScore) {
  ViewData a = plainView("A.dat");
  ViewData b = plainView("B.dat");
  // z = (1.0 - 0.9) / sqrt(0.03^2 + 0.04^2) = 0.1 / 0.05 = 2: within the limit of 3.
  a.summary.meanFilmOpen = {1.0, 0.03};
  b.summary.meanFilmOpen = {0.9, 0.04};
  // No error in B: shown, not judged.
  a.summary.leadToOpen = {0.5, 0.01};
  b.summary.leadToOpen = {0.4, NAN};
  Comparison c = compareRuns(a, b);
  // Every comparison lists seven summary figures, in a fixed order that the indices below depend
  // on.
  ASSERT_EQ(c.figures.size(), 7u);
  // The difference is A minus B; its error is the two errors added in quadrature.
  EXPECT_NEAR(c.figures[0].difference.value, 0.1, 1e-12);
  EXPECT_NEAR(c.figures[0].difference.error, 0.05, 1e-12);
  EXPECT_NEAR(c.figures[0].z, 2.0, 1e-9);
  // Figure 2 (lead-to-open) has a NaN error in B, so its z is NaN. It is printed as "not judged"
  // and does not count toward the verdict.
  EXPECT_TRUE(std::isnan(c.figures[2].z));
  EXPECT_EQ(c.verdict, Verdict::Agree);
  std::string text = comparisonText(c, a, b);
  EXPECT_NE(text.find("  film mean, open half    1.000 \u00b1 0.030"), std::string::npos) << text;
  EXPECT_NE(text.find("0.100 \u00b1 0.050               2.00\n"), std::string::npos) << text;
  EXPECT_NE(text.find("not judged"), std::string::npos);
  EXPECT_NE(text.find("Verdict: A and B AGREE within their uncertainties (largest |z| 2.00, film "
                      "mean, open half)"),
            std::string::npos);
  // The two views have identical parameters, so the text reports the same inputs.
  EXPECT_NE(text.find("Same inputs"), std::string::npos);

  // z = (0.30 - 0.25) / sqrt(0.006^2 + 0.008^2) = 0.05 / 0.01 = 5: beyond it.
  a.summary.scatterToPrimaryFilmLead = {0.30, 0.006};
  b.summary.scatterToPrimaryFilmLead = {0.25, 0.008};
  // Changing one parameter of B yields exactly one parameter difference, printed with three
  // decimals for each run.
  b.run.leadThicknessMm = 2.0;
  c = compareRuns(a, b);
  // Figure 4 is the film SPR under lead; its z of 5 exceeds the limit of 3 and decides the
  // verdict.
  EXPECT_NEAR(c.figures[4].z, 5.0, 1e-9);
  EXPECT_EQ(c.verdict, Verdict::Differ);
  ASSERT_EQ(c.parameterDifferences.size(), 1u);
  EXPECT_EQ(c.parameterDifferences[0], "lead thickness 1.000 mm in A, 2.000 mm in B");
  text = comparisonText(c, a, b);
  EXPECT_NE(text.find("DIFFER beyond their uncertainties (largest |z| 5.00, film SPR, under lead)"),
            std::string::npos)
      << text;

  // Two runs without spread (the same seed) agree exactly or not at all.
  a.summary = b.summary = {};
  a.summary.meanFilmOpen = b.summary.meanFilmOpen = {2.0, 0.0};
  EXPECT_EQ(compareRuns(a, b).verdict, Verdict::Agree);
  b.summary.meanFilmOpen = {2.5, 0.0};
  EXPECT_EQ(compareRuns(a, b).verdict, Verdict::Differ);
}

// Runs that draw the same random numbers: the same inputs are not judged, other inputs are
// judged with a note; other seeds or generators are independent.
TEST(Comparison, SaysWhenTheRunsShareTheirRandomNumbers) {
  struct Case {
    const char* name;
    const char* generatorB;
    std::optional<std::uint64_t> seedB;
    double leadB;
    Dependence dependence;
    Verdict verdict;
  };
  const char* philox = "Philox4x32-10, 24 bits";
  const char* reference = "reference lagged Fibonacci, 14 bits";
  // A shared seed and generator with identical inputs cannot be judged; a shared seed with other
  // inputs is judged but flagged as correlated; a different seed or generator is independent.
  const Case cases[] = {
      {"same seed and inputs", philox, 7, 1.0, Dependence::SameStreams, Verdict::CannotJudge},
      {"same seed, more lead", philox, 7, 2.0, Dependence::SharedStreams, Verdict::Agree},
      {"other seed", philox, 8, 1.0, Dependence::Independent, Verdict::Agree},
      {"other generator", reference, {}, 1.0, Dependence::Independent, Verdict::Agree},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ViewData a = plainView("A.dat");
    ViewData b = plainView("B.dat");
    a.run.generator = philox;
    a.run.seed = 7;
    b.run.generator = c.generatorB;
    b.run.seed = c.seedB;
    b.run.leadThicknessMm = c.leadB;
    a.summary.meanFilmOpen = {1.0, 0.03};
    // z = 0.01 / sqrt(0.03^2 + 0.04^2) = 0.2, so every judged case agrees.
    b.summary.meanFilmOpen = {0.99, 0.04};
    const Comparison comparison = compareRuns(a, b);
    EXPECT_EQ(comparison.dependence, c.dependence);
    EXPECT_EQ(comparison.verdict, c.verdict);
    const std::string text = comparisonText(comparison, a, b);
    // Each dependence note must appear exactly when its case applies and be absent otherwise.
    EXPECT_EQ(text.find("Not independent: A and B have the same inputs") != std::string::npos,
              c.dependence == Dependence::SameStreams)
        << text;
    EXPECT_EQ(text.find("Correlated: A and B share their random numbers (seed 7 of Philox") !=
                  std::string::npos,
              c.dependence == Dependence::SharedStreams)
        << text;
  }
}

TEST(Comparison, WithoutUncertaintiesCannotJudge) {
  const ViewData a = plainView("A.dat");
  // A run compared with itself has no errors at all, so no figure can be judged.
  const Comparison c = compareRuns(a, a);
  EXPECT_EQ(c.verdict, Verdict::CannotJudge);
  EXPECT_NE(comparisonText(c, a, a).find("Verdict: cannot judge"), std::string::npos);
}

TEST(Comparison, DifferencesCarryTheCombinedError) {
  CellMap a{2, 1, {5.0, 1.0}, {3.0, 0.5}};
  CellMap b{2, 1, {4.0, 2.0}, {4.0, 1.2}};
  const CellMap d = differenceMap(a, b);
  // Means subtract cell by cell: 5 - 4 = 1 and 1 - 2 = -1.
  EXPECT_DOUBLE_EQ(d.meanAt(1, 1), 1.0);
  EXPECT_DOUBLE_EQ(d.meanAt(2, 1), -1.0);
  // Errors add in quadrature: sqrt(3^2 + 4^2) = 5 and sqrt(0.5^2 + 1.2^2) = 1.3.
  EXPECT_DOUBLE_EQ(d.errorAt(1, 1), 5.0);
  EXPECT_DOUBLE_EQ(d.errorAt(2, 1), 1.3);
  // If one map lacks errors, the difference has none.
  b.error.clear();
  EXPECT_FALSE(differenceMap(a, b).hasError());

  // Profiles are given as values then errors: 1.0 - 0.5 = 0.5, with errors sqrt(0.6^2 + 0.8^2) = 1
  // and sqrt(0.5^2 + 1.2^2) = 1.3.
  const Profile p = differenceProfile({{1.0, 2.0}, {0.6, 0.5}}, {{0.5, 2.5}, {0.8, 1.2}});
  EXPECT_DOUBLE_EQ(p.value[0], 0.5);
  EXPECT_DOUBLE_EQ(p.error[0], 1.0);
  EXPECT_DOUBLE_EQ(p.error[1], 1.3);
}

}  // namespace
}  // namespace phantomview
