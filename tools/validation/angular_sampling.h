// Sampled scattering angles against the distributions the scattering data define.
//
// The expected distribution of cos(theta) is written down in closed form from the same tables
// the samplers read: the Klein-Nishina cross-section times the acceptance S(x) / S_max of the
// incoherent scattering function (linear between table points, 1 from the momentum-transfer
// limit on), and for coherent scattering the density in x that the normalised cumulative table
// implies (constant between table points), cut at sin(theta/2) = 1, times the Thomson factor.
// The free-particle laws (Klein-Nishina alone, Thomson alone) are given beside them.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "simulator/input_data.h"

namespace validation {

enum class Interaction { Incoherent, Coherent };

// Unnormalised density of cos(theta) at energy e (keV) that the table implies for the sampler.
double tableDensity(const phantomrun::ScatterTable& table, Interaction kind, double e, double c);
// The free-electron law: Klein-Nishina (incoherent) or Thomson (coherent), unnormalised.
double freeDensity(Interaction kind, double e, double c);

using Density = std::function<double(double)>;

// The normalised cumulative distribution of a density of cos(theta) over [-1, 1], on a grid
// uniform in theta (fine where the forward peaks are narrow), by the trapezoidal rule.
struct Cumulative {
  std::vector<double> c;            // ascending from -1 to 1
  std::vector<double> probability;  // from 0 to 1
  double at(double value) const;    // linear between grid points
};
Cumulative cumulativeOf(const Density& density);

// Fraction of the distribution in each bin between consecutive `edges` of cos(theta).
std::vector<double> binProbabilities(const Cumulative& cumulative,
                                     const std::vector<double>& edges);

// Edges of `bins` bins of equal probability, from -1 to 1.
std::vector<double> equalProbabilityEdges(const Cumulative& cumulative, int32_t bins);

struct ChiSquare {
  double value = 0.0;
  int32_t degrees = 0;
};

// Pearson's chi-square of observed counts against expected probabilities (all bins kept); the
// report turns it into a p-value with SciPy.
ChiSquare chiSquare(const std::vector<int64_t>& counts, const std::vector<double>& probabilities);

// Index of the bin of `c` between `edges` (values at the ends fall into the end bins).
int32_t binOf(const std::vector<double>& edges, double c);

// A scatter table with the scattering function (incoherent) or the form factor (coherent) set
// to 1 everywhere, derived tables rebuilt: the samplers then follow the free-particle law.
phantomrun::ScatterTable withUnitFunction(phantomrun::ScatterTable table, Interaction kind);

}  // namespace validation
