// The figures a seeded run can follow while it runs and stop on (--target FIGURE=REL): each has
// a name, a short meaning for --help, and a way to compute its value and standard error from a
// run's exact sums. The summary figures of the companion file are built in; a study adds the
// figures of its own regions (named like "roi.centre.spr") to the list it passes on.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/companion/companion_data.h"
#include "common/film_region.h"
#include "history_tallies.h"

namespace phantomrun {

struct NamedFigure {
  std::string name;
  std::string meaning;
  std::function<companion::Estimate(const ExactSums&)> evaluate;
};

// The summary figures of a run whose field covers these film cells.
std::vector<NamedFigure> summaryFigures(const xray::FieldCells& cells);

// The figure shown while a run without --target runs.
inline constexpr const char* MainFigure = "spr_film_open";

// The names and meanings of the summary figures, one line each, for --help.
std::string figureNamesText();

// A figure and the relative standard error at which the run may stop.
struct Target {
  std::string figure;
  double relativeError = 0.0;
  std::string text;  // as given: "spr_film_open=1%"
};

// Reads "FIGURE=REL" with REL a percentage ("1%", "0.5 %") or a fraction ("0.01"), above 0 and
// at most 100 %. Returns the target, or the reason it is not one.
struct TargetParse {
  std::optional<Target> target;
  std::string problem;
};
TargetParse parseTarget(const std::string& text);

// The figure of that name, or nothing (`figures` may hold a study's regions besides the summary).
const NamedFigure* findFigure(const std::vector<NamedFigure>& figures, const std::string& name);

// The relative standard error of a figure: infinite while it is undefined or zero.
double relativeError(const companion::Estimate& figure);

// Whether a figure has reached the target. A figure whose error is still estimated as 0 (every
// history alike so far) has not.
bool targetReached(const companion::Estimate& figure, double target);

}  // namespace phantomrun
