// Comparing two results A and B: differences of the maps and profiles with their combined
// standard errors, and whether the summary figures agree within their uncertainties.
//
// Two independent runs (different generators or seeds) have a difference whose variance is the
// sum of the two variances: sigma = sqrt(sigma_A^2 + sigma_B^2). Two runs of the same inputs with
// the same generator and seed are not independent: they draw the same random numbers for the
// same histories, so their differences measure nothing of their uncertainty and they are not
// judged. Runs of different inputs with the same seed share their random numbers too; their
// z-scores are then smaller than those of independent runs, which the text says. For each
// summary figure z = (A - B) / sigma. Criterion: the runs agree when |z| <= 3 for every figure
// that has an uncertainty in both runs; two runs of the same physics exceed it for one given
// figure with a probability of 0.27 % (normal distribution).
#pragma once

#include <string>
#include <vector>

#include "band_profiles.h"
#include "view_data.h"

namespace phantomview {

// The largest |z| of agreeing runs (see above).
constexpr double AgreementLimit = 3.0;

struct FigureComparison {
  std::string name;
  Estimate a, b;
  Estimate difference;                                  // A - B with the combined standard error
  double z = std::numeric_limits<double>::quiet_NaN();  // NaN when not judged
};

enum class Verdict {
  Agree,       // every judged figure within AgreementLimit
  Differ,      // at least one beyond it
  CannotJudge  // no figure has an uncertainty in both runs, or the runs are not independent
};

// How the random numbers of the two runs relate, as far as the companion files tell.
enum class Dependence {
  Independent,   // different generators or seeds, or not known
  SameStreams,   // same inputs, generator and seed: the same histories, not independent
  SharedStreams  // same generator and seed, other inputs: correlated
};

struct Comparison {
  std::vector<FigureComparison> figures;
  // Run parameters in which B differs from A, e.g. "lead thickness 1.000 mm in A, 2.000 mm in B".
  std::vector<std::string> parameterDifferences;
  Dependence dependence = Dependence::Independent;
  Verdict verdict = Verdict::CannotJudge;
};

Comparison compareRuns(const ViewData& a, const ViewData& b);

// The comparison as printed and written to <A>-vs-<B>-comparison.txt.
std::string comparisonText(const Comparison& comparison, const ViewData& a, const ViewData& b);

// A - B cell by cell; errors sqrt(eA^2 + eB^2) when both maps have them.
CellMap differenceMap(const CellMap& a, const CellMap& b);

// A - B point by point, with the combined error when both have errors.
Profile differenceProfile(const Profile& a, const Profile& b);

// A - B for every profile of the two views (the optional ones when both have them).
ViewProfiles differenceProfiles(const ViewProfiles& a, const ViewProfiles& b);

}  // namespace phantomview
