/*
 * Gathers a spectrum's beam-quality figures. ComputeBeamQuality runs once per absorber, and its
 * second HVLs, homogeneity and mean energy fill the figures. The first HVLs pass through from the
 * caller unchanged.
 */
#include "engine/beam_quality.h"

#include "engine/filtration.h"

namespace engine {

namespace {

// The aluminium searches work in cm; the figures are given in mm. Copper is already in mm.
constexpr double kMmPerCm = 10.0;
constexpr double kCmPerMm = 0.1;

// An absent value stays absent; otherwise 0.35 cm becomes 3.5 mm.
std::optional<double> InMm(const std::optional<double>& cm) {
  if (!cm)
    return std::nullopt;
  return *cm * kMmPerCm;
}

}  // namespace

BeamQualityFigures ComputeBeamQualityFigures(const Coefficients& coefficients,
                                             const GridArray& photons, double kvp,
                                             std::optional<double> hvlAluminumMm,
                                             std::optional<double> hvlCopperMm) {
  const BeamQuality al = ComputeBeamQuality(coefficients, photons, kvp, Absorber::Aluminum);
  const BeamQuality cu = ComputeBeamQuality(coefficients, photons, kvp, Absorber::Copper);
  BeamQualityFigures figures;
  figures.HvlAluminumMm = hvlAluminumMm;
  figures.HvlCopperMm = hvlCopperMm;
  figures.SecondHvlAluminumMm = InMm(al.SecondHvl);
  figures.SecondHvlCopperMm = cu.SecondHvl;
  figures.HomogeneityAluminum = al.Homogeneity;
  figures.HomogeneityCopper = cu.Homogeneity;
  // EffectiveEnergy takes the aluminium HVL in cm, so 3.5 mm goes in as 0.35 cm. Without an
  // aluminium HVL the field keeps its default.
  if (hvlAluminumMm)
    figures.EffectiveEnergyKeV = EffectiveEnergy(coefficients, *hvlAluminumMm * kCmPerMm);
  figures.FluenceMeanEnergyKeV = FluenceMeanEnergy(photons, kvp);
  // The exposure mean energy is the mean energy of the aluminium run only.
  figures.ExposureMeanEnergyKeV = al.MeanEnergy;
  return figures;
}

}  // namespace engine
