// Where the calculator's half-value layer is the air-kerma half-value layer.
//
// The calculator weights each bin from 5.5 keV on by its exposure, but divides by the weights'
// sum only from 10.5 keV on: the bins from 5.5 to 10 keV keep weights of another scale (the
// spectrum's own). Where those bins hold a negligible share of the exposure (beams filtered by
// about 2 mm Al or more) the two agree to the printed digits; for lightly filtered beams the
// calculator's value is far from the air-kerma HVL. The calculator's value is kept as it is;
// this module measures the difference so that a user is told when a beam lies outside the
// domain where the two agree.
#pragma once

#include <optional>

#include "engine/attenuation_table.h"
#include "engine/filtration.h"
#include "engine/grid.h"

namespace fluencalc {

// The calculator's HVL is taken as the air-kerma HVL while the two differ by at most 1 %.
inline constexpr double kHvlDomainTolerance = 0.01;

// The air-kerma HVL and second HVL of the photon-number spectrum: every exposure weight from
// 5.5 keV on divided by the same sum, then the calculator's absorber steps and logarithmic
// interpolation, in its units (cm of Al, mm of Cu).
engine::BeamQuality AirKermaQuality(const engine::Coefficients& coefficients,
                                    const engine::GridArray& photons, double kvp,
                                    engine::Absorber absorber);

struct HvlDomain {
  std::optional<double> Calculator;  // the calculator's first HVL
  std::optional<double> AirKerma;    // the air-kerma first HVL
  // Calculator / air kerma - 1; empty when either HVL is missing.
  std::optional<double> Deviation;
  bool Inside = true;  // both found and within kHvlDomainTolerance, or neither found
};

HvlDomain CheckHvlDomain(const engine::Coefficients& coefficients, const engine::GridArray& photons,
                         double kvp, engine::Absorber absorber);

}  // namespace fluencalc
