// A calculated beam as readable text: the one-line description of the conditions used and the
// spectrum as CSV. fluencalc prints and writes them; the Python module returns and writes the
// same text.
#pragma once

#include <string>
#include <string_view>

#include "engine/calculation.h"
#include "engine/filter_set.h"

namespace engine {

// The beam computed, in one line: the values used (after the voltage limit and any matching),
// e.g. "80 kV constant potential, target angle 12 degrees, inherent filtration 2.5 mm Al, added
// 0 mm Al + 0 mm Cu, optional filters: none".
std::string DescribeBeam(const IrradiationConditions& conditions, const FilterSet& filters);

// The spectrum in its display quantity as CSV: comment lines naming `producer` (the program and
// its version), the beam and the column, then energy in keV and value per bin, normalised to a
// sum of 1 over the 300 bins. Lines end with carriage return and line feed.
std::string SpectrumCsv(std::string_view producer, const std::string& beam,
                        const SpectrumResult& result);

}  // namespace engine
