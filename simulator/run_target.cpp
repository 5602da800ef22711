/*
 * Turns the summary figures of the companion file into named figures that a run can follow, and
 * reads and judges stop targets. SummaryNames pairs each name and help text with a pointer to a
 * member of SummaryFigures. summaryFigures wraps each row in a closure that computes the figures
 * from the sums and picks its own. figureNamesText lays the same table out for help. parseTarget
 * checks FIGURE=REL, findFigure resolves the name, and relativeError with targetReached decide
 * when a followed figure may stop the run.
 */
#include "run_target.h"

#include <cmath>
#include <cstdlib>

#include "run_statistics.h"

namespace phantomrun {

namespace {

using Pick = companion::Estimate companion::SummaryFigures::*;

// One row of the table: pick selects the Estimate that this name stands for within a
// SummaryFigures.
struct SummaryName {
  const char* name;
  const char* meaning;
  Pick pick;
};

// The order here is the order of the figures and of the help lines.
constexpr SummaryName SummaryNames[] = {
    {"spr_film_open", "scattered over primary energy at the film, open half of the field",
     &companion::SummaryFigures::scatterToPrimaryFilmOpen},
    {"spr_film_lead", "scattered over primary energy at the film, half under the lead",
     &companion::SummaryFigures::scatterToPrimaryFilmLead},
    {"spr_slice_open", "scattered over primary deposition in the central slice, open half",
     &companion::SummaryFigures::scatterToPrimarySliceOpen},
    {"spr_slice_lead", "scattered over primary deposition in the central slice, lead half",
     &companion::SummaryFigures::scatterToPrimarySliceLead},
    {"film_open", "mean energy per film cell and history, open half of the field",
     &companion::SummaryFigures::meanFilmOpen},
    {"film_lead", "mean energy per film cell and history, half under the lead",
     &companion::SummaryFigures::meanFilmLead},
    {"lead_to_open", "film under the lead over film in the open half",
     &companion::SummaryFigures::leadToOpen},
};

}  // namespace

std::vector<NamedFigure> summaryFigures(const xray::FieldCells& cells) {
  std::vector<NamedFigure> figures;
  for (const SummaryName& s : SummaryNames) {
    const Pick pick = s.pick;
    // cells and pick are captured by value, so each figure outlives this loop; every evaluation
    // runs the whole summaryOf and keeps one member.
    figures.push_back({s.name, s.meaning, [cells, pick](const ExactSums& sums) {
                         return summaryOf(sums, cells).*pick;
                       }});
  }
  return figures;
}

std::string figureNamesText() {
  std::string text;
  for (const SummaryName& s : SummaryNames) {
    std::string name = s.name;
    // Pads each name with spaces to 16 characters; every name here is shorter, so the meanings
    // start in one column.
    name.resize(16, ' ');
    text += "  " + name + s.meaning + "\n";
  }
  return text;
}

TargetParse parseTarget(const std::string& text) {
  TargetParse out;
  const std::size_t equals = text.find('=');
  // A leading '=' leaves no figure name; whether the name exists is left to findFigure.
  if (equals == std::string::npos || equals == 0) {
    out.problem = "'" + text + "' is not FIGURE=REL (for example spr_film_open=1%)";
    return out;
  }
  Target t;
  t.text = text;
  t.figure = text.substr(0, equals);
  std::string value = text.substr(equals + 1);
  bool percent = false;
  // Trailing spaces go before and after the '%', so "0.5 %" reads as half a percent; a leading
  // space fails the digit check.
  while (!value.empty() && value.back() == ' ')
    value.pop_back();
  if (!value.empty() && value.back() == '%') {
    percent = true;
    value.pop_back();
    while (!value.empty() && value.back() == ' ')
      value.pop_back();
  }
  // Digits and one decimal point, "." whatever the locale; no sign, no exponent, no comma.
  const bool digits = !value.empty() &&
                      value.find_first_not_of("0123456789.") == std::string::npos &&
                      value.find('.') == value.rfind('.') && value != ".";
  // strtod only sees text that passed the check: "1%" gives 1 and then 0.01, "0.01" stays 0.01.
  const double number = digits ? std::strtod(value.c_str(), nullptr) : 0.0;
  t.relativeError = percent ? number / 100.0 : number;
  // The negated comparison also rejects NaN; "0%" and "2" (2.0 > 1) fail, while "100%" gives 1.0
  // and passes.
  if (!digits || !(t.relativeError > 0.0) || t.relativeError > 1.0) {
    out.problem = "'" + text.substr(equals + 1) +
                  "' is not a relative error above 0 and at most 100 % (write 1% or 0.01)";
    return out;
  }
  out.target = t;
  return out;
}

// Returns the first exact match, pointing into `figures`, so the vector must outlive the pointer.
const NamedFigure* findFigure(const std::vector<NamedFigure>& figures, const std::string& name) {
  for (const NamedFigure& f : figures) {
    if (f.name == name)
      return &f;
  }
  return nullptr;
}

// With fabs a negative figure works too: a value of -0.5 and an error of 0.01 give 0.02.
double relativeError(const companion::Estimate& figure) {
  if (!std::isfinite(figure.value) || !std::isfinite(figure.error) || figure.value == 0.0)
    return INFINITY;
  return figure.error / std::fabs(figure.value);
}

bool targetReached(const companion::Estimate& figure, double target) {
  // An infinite relative error never passes, since a parsed target is at most 1.
  return figure.error > 0.0 && relativeError(figure) <= target;
}

}  // namespace phantomrun
