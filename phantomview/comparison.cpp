/*
 * Compares two runs. compareRuns works out each summary figure's difference, its error in
 * quadrature and a z-score, then sets a verdict from those z-scores against AgreementLimit. It
 * also lists the run parameters and spectrum header lines that differ, and notes whether the runs
 * share a generator and seed. comparisonText formats that result as a report. differenceMap,
 * differenceProfile and differenceProfiles subtract maps and profiles point by point, combining
 * errors in quadrature.
 */
#include "comparison.h"

#include <cmath>

#include "result_summary.h"
#include "run_metadata.h"

namespace phantomview {

namespace {

// z stays NaN unless both figures are known and both have errors. A zero combined error gives z =
// 0 for equal values and infinity otherwise, which always counts as beyond the limit.
FigureComparison compared(const char* name, const Estimate& a, const Estimate& b) {
  FigureComparison c{name, a, b, {}, std::numeric_limits<double>::quiet_NaN()};
  if (!a.known() || !b.known())
    return c;
  c.difference.value = a.value - b.value;
  if (!a.hasError() || !b.hasError())
    return c;
  c.difference.error = std::hypot(a.error, b.error);
  if (c.difference.error > 0.0)
    c.z = c.difference.value / c.difference.error;
  else  // two runs without spread: equal or not at all
    c.z = c.difference.value == 0.0 ? 0.0 : std::numeric_limits<double>::infinity();
  return c;
}

// Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so a two-byte character
// counts once. Longer text is left as it is, never cut.
std::string padded(std::string text, std::size_t width) {
  // Width counted in characters: every non-ASCII character here is one UTF-8 sequence.
  std::size_t characters = 0;
  for (unsigned char c : text)
    characters += (c & 0xC0) != 0x80;
  if (characters < width)
    text.append(width - characters, ' ');
  return text;
}

}  // namespace

Comparison compareRuns(const ViewData& a, const ViewData& b) {
  Comparison c;
  const SummaryFigures& fa = a.summary;
  const SummaryFigures& fb = b.summary;
  // The scatter fractions follow from the ratios and would only repeat their z.
  c.figures = {
      compared("film mean, open half", fa.meanFilmOpen, fb.meanFilmOpen),
      compared("film mean, under lead", fa.meanFilmLead, fb.meanFilmLead),
      compared("film lead / open ratio", fa.leadToOpen, fb.leadToOpen),
      compared("film SPR, open half", fa.scatterToPrimaryFilmOpen, fb.scatterToPrimaryFilmOpen),
      compared("film SPR, under lead", fa.scatterToPrimaryFilmLead, fb.scatterToPrimaryFilmLead),
      compared("slice SPR, open half", fa.scatterToPrimarySliceOpen, fb.scatterToPrimarySliceOpen),
      compared("slice SPR, under lead", fa.scatterToPrimarySliceLead, fb.scatterToPrimarySliceLead),
  };
  // f.z != f.z is true only for NaN. The negated comparison also counts an infinite z as beyond.
  // No z at all gives CannotJudge; any z beyond the limit gives Differ.
  bool judged = false, beyond = false;
  for (const FigureComparison& f : c.figures) {
    if (f.z != f.z)
      continue;
    judged = true;
    beyond = beyond || !(std::fabs(f.z) <= AgreementLimit);
  }
  c.verdict = !judged ? Verdict::CannotJudge : beyond ? Verdict::Differ : Verdict::Agree;

  struct Parameter {
    const char* name;
    double a, b;
    int decimals;
    const char* unit;
  };
  const RunDescription& ra = a.run;
  const RunDescription& rb = b.run;
  const Parameter parameters[] = {
      {"lead thickness", ra.leadThicknessMm, rb.leadThicknessMm, 3, " mm"},
      {"phantom thickness", ra.phantomThicknessCm, rb.phantomThicknessCm, 1, " cm"},
      {"field size", ra.fieldSizeCm, rb.fieldSizeCm, 1, " cm"},
      {"FFD", ra.ffdCm, rb.ffdCm, 1, " cm"},
  };
  for (const Parameter& p : parameters) {
    // Parameters are compared as their formatted text, so values that print alike at the shown
    // decimals count as equal.
    const std::string ta = formatFixed(p.a, p.decimals), tb = formatFixed(p.b, p.decimals);
    if (ta != tb)
      c.parameterDifferences.push_back(std::string(p.name) + " " + ta + p.unit + " in A, " + tb +
                                       p.unit + " in B");
  }
  // Header lines are paired by index, taking A's line count.
  for (std::size_t h = 0; h < ra.header.size(); ++h) {
    // The result file alone holds only the first 30 bytes of a line; compare what both have.
    std::string ha = ra.header[h], hb = rb.header[h];
    // When only one run's header is cut to 30 bytes, the full line matches if it begins with the
    // cut one. If A is cut, B's line is the longer.
    if (ra.headerCut != rb.headerCut) {
      std::string& longer = ra.headerCut ? hb : ha;
      const std::string& shorter = ra.headerCut ? ha : hb;
      if (longer.starts_with(shorter))
        continue;
    }
    if (ha != hb)
      c.parameterDifferences.push_back("spectrum header line " + std::to_string(h + 1) + " '" + ha +
                                       "' in A, '" + hb + "' in B");
  }
  // The generator is known from the companion files only; the reference generator has no seed
  // and always draws the same numbers.
  if (!ra.generator.empty() && ra.generator == rb.generator && ra.seed == rb.seed) {
    // SameStreams needs matching generator, seed and every input; SharedStreams means only the
    // streams match. An empty generator leaves the default dependence.
    c.dependence =
        c.parameterDifferences.empty() ? Dependence::SameStreams : Dependence::SharedStreams;
  }
  // Identical histories make every difference meaningless, so this overrides Agree or Differ.
  if (c.dependence == Dependence::SameStreams)
    c.verdict = Verdict::CannotJudge;
  return c;
}

std::string comparisonText(const Comparison& c, const ViewData& a, const ViewData& b) {
  std::string text =
      "Comparison of A = " + a.run.resultName + " with B = " + b.run.resultName + "\n\n";
  for (const std::string& line : describeRun(a.run))
    text += "A  " + line + "\n";
  for (const std::string& line : describeRun(b.run))
    text += "B  " + line + "\n";
  text += "\n";
  if (c.parameterDifferences.empty()) {
    text += "Same inputs: spectrum header and run parameters agree.\n";
  } else {
    text += "Different inputs:\n";
    for (const std::string& d : c.parameterDifferences)
      text += "  " + d + "\n";
  }
  // Uses A's seed and generator, which equal B's whenever either dependence note is printed.
  const std::string streams = a.run.seed
                                  ? "seed " + std::to_string(*a.run.seed) + " of " + a.run.generator
                                  : "the " + a.run.generator + " generator, which has no seed";
  if (c.dependence == Dependence::SameStreams) {
    text += "Not independent: A and B have the same inputs and the same random numbers (" +
            streams +
            "), so their histories are the same and their differences say nothing about their "
            "uncertainties. Compare runs of different seeds.\n";
  } else if (c.dependence == Dependence::SharedStreams) {
    text += "Correlated: A and B share their random numbers (" + streams +
            "); the z-scores below are smaller than those of independent runs would be.\n";
  }
  text +=
      "\nSummary figures with standard errors; A - B with the combined standard error\n"
      "sqrt(sA^2 + sB^2) of independent runs, and z = (A - B) / that error:\n";
  text += padded("  figure", 26) + padded("A", 26) + padded("B", 26) + padded("A - B", 28) + "z\n";
  const FigureComparison* largest = nullptr;
  for (const FigureComparison& f : c.figures) {
    const auto shown = [](const Estimate& e) { return formatEstimate(e, 4); };
    text += padded("  " + f.name, 26) + padded(shown(f.a), 26) + padded(shown(f.b), 26) +
            padded(shown(f.difference), 28) +
            (f.z == f.z ? formatFixed(f.z, 2) : std::string("not judged")) + "\n";
    // Keeps the first figure with the largest |z|. An Agree or Differ verdict needs at least one
    // finite or infinite z, so largest is set whenever those branches use it.
    if (f.z == f.z && (largest == nullptr || std::fabs(f.z) > std::fabs(largest->z)))
      largest = &f;
  }
  text += "\nCriterion: A and B agree within their uncertainties when |z| <= " +
          formatFixed(AgreementLimit, 0) +
          " for every figure that has a standard error in both (two runs of the same physics "
          "exceed this for one given figure with a probability of 0.27 %).\n";
  switch (c.verdict) {
    case Verdict::Agree:
      text += "Verdict: A and B AGREE within their uncertainties (largest |z| " +
              formatFixed(std::fabs(largest->z), 2) + ", " + largest->name + ").\n";
      break;
    case Verdict::Differ:
      text += "Verdict: A and B DIFFER beyond their uncertainties (largest |z| " +
              formatFixed(std::fabs(largest->z), 2) + ", " + largest->name + ").\n";
      break;
    case Verdict::CannotJudge:
      text += c.dependence == Dependence::SameStreams
                  ? "Verdict: cannot judge: A and B are not independent runs (see above).\n"
                  : "Verdict: cannot judge: no figure has a standard error in both runs (each "
                    "result file needs its companion file).\n";
      break;
  }
  return text;
}

// The difference takes a's shape; b must hold at least as many cells.
CellMap differenceMap(const CellMap& a, const CellMap& b) {
  CellMap d{a.columns, a.rows, std::vector<double>(a.mean.size()), {}};
  for (std::size_t i = 0; i < a.mean.size(); ++i)
    d.mean[i] = a.mean[i] - b.mean[i];
  if (a.hasError() && b.hasError()) {
    d.error.resize(a.mean.size());
    for (std::size_t i = 0; i < a.mean.size(); ++i)
      d.error[i] = std::hypot(a.error[i], b.error[i]);
  }
  return d;
}

Profile differenceProfile(const Profile& a, const Profile& b) {
  Profile d;
  d.value.resize(a.value.size());
  for (std::size_t i = 0; i < a.value.size(); ++i)
    d.value[i] = a.value[i] - b.value[i];
  if (a.hasError() && b.hasError()) {
    d.error.resize(a.value.size());
    for (std::size_t i = 0; i < a.value.size(); ++i)
      d.error[i] = std::hypot(a.error[i], b.error[i]);
  }
  return d;
}

// Copying a keeps its band width, film unit, film rows and edge bands. Optional profiles are
// subtracted only when both runs have them.
ViewProfiles differenceProfiles(const ViewProfiles& a, const ViewProfiles& b) {
  ViewProfiles d = a;
  d.film = differenceProfile(a.film, b.film);
  const auto both = [](const std::optional<Profile>& pa, const std::optional<Profile>& pb) {
    return pa && pb ? std::optional<Profile>(differenceProfile(*pa, *pb)) : std::nullopt;
  };
  d.filmPrimary = both(a.filmPrimary, b.filmPrimary);
  d.filmScattered = both(a.filmScattered, b.filmScattered);
  d.scatterToPrimary = both(a.scatterToPrimary, b.scatterToPrimary);
  d.scatterFraction = both(a.scatterFraction, b.scatterFraction);
  d.primaryOpen = differenceProfile(a.primaryOpen, b.primaryOpen);
  d.scatteredOpen = differenceProfile(a.scatteredOpen, b.scatteredOpen);
  d.totalOpen = differenceProfile(a.totalOpen, b.totalOpen);
  d.primaryLead = differenceProfile(a.primaryLead, b.primaryLead);
  d.scatteredLead = differenceProfile(a.scatteredLead, b.scatteredLead);
  d.totalLead = differenceProfile(a.totalLead, b.totalLead);
  return d;
}

}  // namespace phantomview
