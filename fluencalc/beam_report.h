// The quality figures fluencalc prints for a photon-number spectrum, whether the calculator
// computed it or a spectrum table gave it, and the warnings about the half-value layer's domain.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "engine/attenuation_table.h"
#include "engine/grid.h"

namespace fluencalc {

// Half-value layers (in mm) as the window's boxes show them; empty when there is none.
struct BoxHvls {
  std::optional<double> AluminumMm;
  std::optional<double> CopperMm;
};

// Prints the half-value layers, the air-kerma HVL in Al, the second HVLs, the homogeneity
// coefficients, the effective energy and the mean energies, one labelled line each.
void PrintBeamQuality(std::ostream& out, const engine::Coefficients& coefficients,
                      const engine::GridArray& photons, double kvp, const BoxHvls& boxes);

// One message per absorber whose calculator HVL differs from the air-kerma HVL by more than
// 1 %, naming both values and the cause.
std::vector<std::string> HvlDomainWarnings(const engine::Coefficients& coefficients,
                                           const engine::GridArray& photons, double kvp);

}  // namespace fluencalc
