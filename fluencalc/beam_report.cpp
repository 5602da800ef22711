/*
 * Prints the beam-quality report of a photon spectrum and builds the warnings about where the
 * calculator's half-value layer parts from the air-kerma one. PrintBeamQuality takes the aluminium
 * and copper HVLs as the window's boxes show them, prints them as they are, and takes every other
 * figure from the engine's quality procedures. HvlDomainWarnings asks CheckHvlDomain about each
 * absorber and turns each reported deviation into one English sentence.
 */
#include "fluencalc/beam_report.h"

#include <cmath>
#include <ostream>

#include "engine/beam_quality.h"
#include "engine/calculation.h"
#include "engine/filtration.h"
#include "engine/number_format.h"
#include "fluencalc/hvl_domain.h"

namespace fluencalc {

namespace {

// The half-value layers of aluminium come in cm; fluencalc prints mm.
constexpr double kMmPerCm = 10.0;

// An empty value prints as the engine's not-found text, so a missing figure keeps its line and its
// label.
std::string Figure(const std::optional<double>& value, std::string_view pattern) {
  return value ? engine::FormatNumber(*value, pattern) : std::string(engine::kHvlNotFoundText);
}

// Turns an aluminium HVL in cm into mm (0.35 cm gives 3.5 mm), and keeps an empty one empty.
std::optional<double> InMm(const std::optional<double>& cm) {
  return cm ? std::optional<double>(*cm * kMmPerCm) : std::nullopt;
}

}  // namespace

void PrintBeamQuality(std::ostream& out, const engine::Coefficients& coefficients,
                      const engine::GridArray& photons, double kvp, const BoxHvls& boxes) {
  // The box HVLs go in as well, so the second HVLs and the homogeneity coefficients start from the
  // first HVLs the report prints.
  const engine::BeamQualityFigures figures = engine::ComputeBeamQualityFigures(
      coefficients, photons, kvp, boxes.AluminumMm, boxes.CopperMm);
  // Only aluminium gets an air-kerma HVL in this report; its values come in cm and go through InMm
  // below.
  const engine::BeamQuality air =
      AirKermaQuality(coefficients, photons, kvp, engine::Absorber::Aluminum);

  out << "HVL (exposure-weighted): " << engine::HvlText(boxes.AluminumMm) << " mm Al\n";
  out << "HVL (exposure-weighted): " << engine::HvlText(boxes.CopperMm) << " mm Cu\n";
  out << "Second HVL (exposure-weighted): "
      << Figure(figures.SecondHvlAluminumMm, engine::kPatternHvl) << " mm Al\n";
  out << "Second HVL (exposure-weighted): "
      << Figure(figures.SecondHvlCopperMm, engine::kPatternHvl) << " mm Cu\n";
  out << "Homogeneity coefficient (exposure-weighted), Al: "
      << Figure(figures.HomogeneityAluminum, "0.000") << "\n";
  out << "Homogeneity coefficient (exposure-weighted), Cu: "
      << Figure(figures.HomogeneityCopper, "0.000") << "\n";
  out << "Air-kerma HVL (every weight normalised alike): "
      << Figure(InMm(air.FirstHvl), engine::kPatternHvl) << " mm Al, second "
      << Figure(InMm(air.SecondHvl), engine::kPatternHvl) << " mm Al\n";
  out << "Effective energy (mono-energetic, same first HVL in Al): "
      << Figure(figures.EffectiveEnergyKeV, "##0.00") << " keV\n";
  out << "Mean photon energy (fluence-weighted): " << Figure(figures.FluenceMeanEnergyKeV, "##0.00")
      << " keV\n";
  out << "Mean photon energy (exposure-weighted): "
      << Figure(figures.ExposureMeanEnergyKeV, "##0.00") << " keV\n";
}

std::vector<std::string> HvlDomainWarnings(const engine::Coefficients& coefficients,
                                           const engine::GridArray& photons, double kvp) {
  std::vector<std::string> warnings;
  // Aluminium is checked before copper, so the warnings come in that order.
  for (const engine::Absorber absorber : {engine::Absorber::Aluminum, engine::Absorber::Copper}) {
    const HvlDomain domain = CheckHvlDomain(coefficients, photons, kvp, absorber);
    // No warning when the HVL is inside the domain, or when either HVL could not be found, since
    // the sentence needs both values.
    if (domain.Inside || !domain.Calculator || !domain.AirKerma)
      continue;
    const bool al = absorber == engine::Absorber::Aluminum;
    // Aluminium HVLs come in cm and are shown in mm; copper values are printed with no scaling.
    const double scale = al ? kMmPerCm : 1.0;
    // The deviation is a fraction printed as a signed percentage: 0.023 gives "+2.3 %". A negative
    // value gets no added sign, so its minus comes from the formatting.
    warnings.push_back(
        "the HVL " + engine::FormatNumber(*domain.Calculator * scale, engine::kPatternHvl) +
        (al ? " mm Al" : " mm Cu") + " differs by " + (*domain.Deviation >= 0.0 ? "+" : "") +
        engine::FormatNumber(100.0 * *domain.Deviation, "0.0") + " % from the air-kerma HVL " +
        engine::FormatNumber(*domain.AirKerma * scale, engine::kPatternHvl) +
        (al ? " mm Al" : " mm Cu") +
        ": the calculator weighs the photons of 5.5 ... 10 keV on a scale of their own, which "
        "matters for lightly filtered beams; add filtration or read the air-kerma HVL");
  }
  return warnings;
}

}  // namespace fluencalc
