#include "angular_sampling.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "simulator/scattering.h"

namespace validation {
namespace {

// Points of the theta grid of the cumulative distributions: steps of 1.6e-5 rad resolve the
// coherent forward peak at 150 keV (most of it within 5 degrees) and the jumps of the
// table-implied density between its rows.
constexpr int32_t GridPoints = 200001;

// Momentum transfer sin(theta/2) E / hc at cos(theta) = c, per Angstrom.
double transferAt(double e, double c) {
  return std::sqrt(std::max(0.0, (1.0 - c) * 0.5)) * e / phantomrun::Hc;
}

// Smallest i >= 2 with x[i] > value, as the samplers search the table; the last row when none.
int32_t upperRow(const phantomrun::ScatterTable& t, double value) {
  for (int32_t i = 2; i <= phantomrun::ScatterRows; ++i) {
    if (t.x[i] > value)
      return i;
  }
  return phantomrun::ScatterRows;
}

}  // namespace

double freeDensity(Interaction kind, double e, double c) {
  if (kind == Interaction::Coherent)
    return 1.0 + c * c;
  // Klein-Nishina: (E'/E)^2 (E'/E + E/E' - sin^2 theta).
  const double ratio = 1.0 / (1.0 + e / phantomrun::ElectronRestEnergy * (1.0 - c));
  return ratio * ratio * (ratio + 1.0 / ratio - (1.0 - c * c));
}

double tableDensity(const phantomrun::ScatterTable& t, Interaction kind, double e, double c) {
  const double x = transferAt(e, c);
  if (kind == Interaction::Incoherent) {
    double acceptance = 1.0;  // at and above the limit the test is skipped
    if (x < phantomrun::ScatterFunctionLimit) {
      const int32_t i = upperRow(t, x);
      const double s = (t.scatterFunction[i] - static_cast<double>(t.scatterFunction[i - 1])) /
                           (t.x[i] - static_cast<double>(t.x[i - 1])) * (x - t.x[i - 1]) +
                       t.scatterFunction[i - 1];
      acceptance = std::clamp(s / t.scatterMax, 0.0, 1.0);
    }
    return freeDensity(kind, e, c) * acceptance;
  }
  // Coherent: x is drawn by inverting the cumulative table, so its density is constant between
  // rows; sin(theta/2) = x hc / E maps it onto cos(theta) = 1 - 2 (x hc / E)^2 with
  // |d cos(theta) / dx| = 4 x (hc / E)^2, and the Thomson test accepts (1 + cos^2) / 2.
  if (x <= t.x[2] || x >= t.x[phantomrun::ScatterRows])
    return 0.0;
  const int32_t i = upperRow(t, x);
  const double densityInX = (t.cumulative[i] - static_cast<double>(t.cumulative[i - 1])) /
                            (t.x[i] - static_cast<double>(t.x[i - 1]));
  return densityInX / x * freeDensity(kind, e, c);
}

double Cumulative::at(double value) const {
  if (value <= c.front())
    return 0.0;
  if (value >= c.back())
    return 1.0;
  const auto k = static_cast<size_t>(std::upper_bound(c.begin(), c.end(), value) - c.begin());
  const double f = (value - c[k - 1]) / (c[k] - c[k - 1]);
  return probability[k - 1] + f * (probability[k] - probability[k - 1]);
}

Cumulative cumulativeOf(const Density& density) {
  Cumulative out;
  out.c.resize(GridPoints);
  out.probability.resize(GridPoints);
  for (int32_t k = 0; k < GridPoints; ++k) {
    // theta from pi down to 0, so that c ascends.
    const double theta = std::numbers::pi * (1.0 - static_cast<double>(k) / (GridPoints - 1));
    out.c[k] = k == 0 ? -1.0 : (k == GridPoints - 1 ? 1.0 : std::cos(theta));
  }
  double previous = density(out.c[0]);
  double sum = 0.0;
  out.probability[0] = 0.0;
  for (int32_t k = 1; k < GridPoints; ++k) {
    const double current = density(out.c[k]);
    sum += 0.5 * (previous + current) * (out.c[k] - out.c[k - 1]);
    out.probability[k] = sum;
    previous = current;
  }
  if (!(sum > 0.0))
    throw std::runtime_error("the expected distribution is empty");
  for (double& p : out.probability)
    p /= sum;
  return out;
}

std::vector<double> binProbabilities(const Cumulative& cumulative,
                                     const std::vector<double>& edges) {
  std::vector<double> p(edges.size() - 1);
  for (size_t b = 0; b + 1 < edges.size(); ++b)
    p[b] = cumulative.at(edges[b + 1]) - cumulative.at(edges[b]);
  return p;
}

std::vector<double> equalProbabilityEdges(const Cumulative& cumulative, int32_t bins) {
  std::vector<double> edges(bins + 1);
  edges.front() = -1.0;
  edges.back() = 1.0;
  const std::vector<double>& c = cumulative.c;
  const std::vector<double>& p = cumulative.probability;
  for (int32_t b = 1; b < bins; ++b) {
    const double target = static_cast<double>(b) / bins;
    const auto k = static_cast<size_t>(std::lower_bound(p.begin(), p.end(), target) - p.begin());
    const double f = (target - p[k - 1]) / (p[k] - p[k - 1]);
    edges[b] = c[k - 1] + f * (c[k] - c[k - 1]);
  }
  return edges;
}

int32_t binOf(const std::vector<double>& edges, double c) {
  const auto k = std::upper_bound(edges.begin() + 1, edges.end() - 1, c) - edges.begin();
  return static_cast<int32_t>(k - 1);
}

ChiSquare chiSquare(const std::vector<int64_t>& counts, const std::vector<double>& probabilities) {
  int64_t total = 0;
  for (int64_t n : counts)
    total += n;
  ChiSquare out;
  for (size_t b = 0; b < counts.size(); ++b) {
    const double expected = probabilities[b] * static_cast<double>(total);
    const double d = static_cast<double>(counts[b]) - expected;
    out.value += expected > 0.0 ? d * d / expected : (counts[b] > 0 ? HUGE_VAL : 0.0);
  }
  out.degrees = static_cast<int32_t>(counts.size()) - 1;
  return out;
}

phantomrun::ScatterTable withUnitFunction(phantomrun::ScatterTable table, Interaction kind) {
  for (int32_t i = 1; i <= phantomrun::ScatterRows; ++i) {
    if (kind == Interaction::Incoherent)
      table.scatterFunction[i] = 1.0f;
    else
      table.formFactor[i] = 1.0f;
  }
  phantomrun::buildCumulativeTable(table);
  return table;
}

}  // namespace validation
