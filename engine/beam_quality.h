// The figures that describe a calculated beam beyond its first half-value layers, in the units a
// physicist reads them in: half-value layers in mm, energies in keV. One function gathers them
// so that fluencalc and the Python module print and return the same numbers.
#pragma once

#include <optional>

#include "engine/attenuation_table.h"
#include "engine/grid.h"

namespace engine {

struct BeamQualityFigures {
  // First HVLs, as the calculation found them (mm Al, mm Cu).
  std::optional<double> HvlAluminumMm;
  std::optional<double> HvlCopperMm;
  // Second HVLs: the absorber that takes the exposure from 50 % to 25 % (mm Al, mm Cu).
  std::optional<double> SecondHvlAluminumMm;
  std::optional<double> SecondHvlCopperMm;
  // First HVL / second HVL: 1 for a mono-energetic beam, below 1 for a beam that hardens.
  std::optional<double> HomogeneityAluminum;
  std::optional<double> HomogeneityCopper;
  // The energy of the mono-energetic beam with the same first HVL in aluminium (keV).
  std::optional<double> EffectiveEnergyKeV;
  // Mean photon energies (keV), weighted by photon fluence and by exposure.
  std::optional<double> FluenceMeanEnergyKeV;
  std::optional<double> ExposureMeanEnergyKeV;
};

// Every figure of the photon-number spectrum `photons` at the peak voltage `kvp`, whose first
// HVLs (mm Al, mm Cu) the calculation found. A figure the beam does not have (no HVL within
// 30 mm Al / 10 mm Cu, no photons) stays empty.
BeamQualityFigures ComputeBeamQualityFigures(const Coefficients& coefficients,
                                             const GridArray& photons, double kvp,
                                             std::optional<double> hvlAluminumMm,
                                             std::optional<double> hvlCopperMm);

}  // namespace engine
