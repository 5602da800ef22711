// A photon spectrum typed or published as a table: a CSV file of two columns, the photon energy
// in keV and the relative photon fluence of its bin, read onto the calculator's grid of 0.5 keV
// bins so that its half-value layers come from the same procedure as a computed spectrum's.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/grid.h"

namespace fluencalc {

// What the energy column of a spectrum table gives: the middle of each 0.5 keV bin, which is
// the energy a grid bin stands for, or its lower edge (the middle is 0.25 keV above).
enum class BinEnergy { Centre, LowerEdge };

struct CsvSpectrum {
  engine::GridArray Photons{};  // relative photon number per bin; bins not in the file hold 0
  int TopBin = 0;               // the highest bin that holds photons
  int Rows = 0;                 // the table's rows of data
};

// The spectrum or the problem, which names the file, the line and what is wrong.
struct CsvSpectrumOutcome {
  std::optional<CsvSpectrum> Spectrum;
  std::string Problem;
};

// Reads the table from `text`; `name` is the file name used in messages. Lines that start with
// '#' and blank lines are skipped; the first other line may be a header of two names. Each row
// is "energy,fluence" (blanks around the numbers allowed, CR LF or LF line ends); the energy,
// taken as `position` says, must fall on a bin of the grid (0.5 ... 150 keV), each bin at most
// once, and the fluence must be a finite number of at least 0, with one at least above 0.
CsvSpectrumOutcome ParseSpectrumCsv(std::string_view text, const std::string& name,
                                    BinEnergy position);

// The same from the file at `path`.
CsvSpectrumOutcome ReadSpectrumCsv(const std::string& path, BinEnergy position);

}  // namespace fluencalc
