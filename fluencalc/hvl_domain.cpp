/*
 * Computes a beam's air-kerma half-value layers and compares the first with the calculator's own
 * HVL. Each bin from 5.5 keV up to the tube voltage is weighted by its exposure, and those weights
 * are attenuated step by step in the absorber. The 50 % and 25 % points are then read off the
 * transmission curve. AirKermaQuality feeds CheckHvlDomain, which decides whether the beam lies
 * where the two HVLs agree.
 */
#include "fluencalc/hvl_domain.h"

#include <algorithm>
#include <cmath>

#include "common/energy_grid.h"

namespace fluencalc {

namespace {

// The first bin the calculator weights (5.5 keV); bins below take no part in either HVL.
constexpr int kFirstWeightedBin = 11;
constexpr double kHalfPercent = 50.0;
constexpr double kQuarterPercent = 25.0;

}  // namespace

engine::BeamQuality AirKermaQuality(const engine::Coefficients& coefficients,
                                    const engine::GridArray& photons, double kvp,
                                    engine::Absorber absorber) {
  engine::BeamQuality quality;
  // Bin i stands for i/2 keV, so 2·kVp is the bin at the tube voltage. For example, 80.7 kV gives
  // floor(161.4) = bin 161 (80.5 keV), capped at the grid's last bin.
  const int top = std::min(static_cast<int>(std::floor(2.0 * kvp)), engine::kBinCount);
  const engine::AbsorberSteps steps = engine::StepsOf(absorber);
  const engine::GridArray& mu =
      absorber == engine::Absorber::Aluminum ? coefficients.Aluminum : coefficients.Copper;
  engine::GridArray work{};
  double sum = 0.0, energy_sum = 0.0;
  for (int i = kFirstWeightedBin; i <= top; ++i) {
    work[i] = (photons[i] * coefficients.AirEnergy[i]) * common::BinEnergyKeV(i);
    sum += work[i];
    energy_sum += work[i] * common::BinEnergyKeV(i);
  }
  // No weight, or a non-finite sum, returns the default quality with no HVL found.
  if (!(sum > 0.0) || !std::isfinite(energy_sum))
    return quality;
  quality.MeanEnergy = energy_sum / sum;
  engine::TransmissionCurve curve{};
  for (int k = 1; k <= steps.Count; ++k) {
    double left = 0.0;
    for (int i = kFirstWeightedBin; i <= top; ++i) {
      // Each pass adds one more step of absorber, so after k passes a weight is reduced by
      // exp(-mu·k·Step).
      work[i] *= std::exp((-mu[i]) * steps.Step);
      left += work[i];
    }
    curve[k] = (left / sum) * 100.0;
    // Stops once transmission has fallen to 25 % or below, from the second step on; the later
    // entries stay 0.
    if (k >= 2 && !(curve[k] > kQuarterPercent))
      break;
  }
  quality.FirstHvl = engine::ThicknessAtTransmission(curve, absorber, kHalfPercent);
  const std::optional<double> quarter =
      engine::ThicknessAtTransmission(curve, absorber, kQuarterPercent);
  if (quality.FirstHvl && quarter) {
    quality.SecondHvl = *quarter - *quality.FirstHvl;
    if (*quality.SecondHvl > 0.0)
      quality.Homogeneity = *quality.FirstHvl / *quality.SecondHvl;
  }
  return quality;
}

HvlDomain CheckHvlDomain(const engine::Coefficients& coefficients, const engine::GridArray& photons,
                         double kvp, engine::Absorber absorber) {
  HvlDomain domain;
  domain.Calculator = engine::HalfValueLayer(coefficients, photons, kvp, absorber);
  domain.AirKerma = AirKermaQuality(coefficients, photons, kvp, absorber).FirstHvl;
  if (domain.Calculator && domain.AirKerma && *domain.AirKerma > 0.0) {
    // For example, 2.01 / 2.00 - 1 = 0.005 lies inside the tolerance, while 2.1 / 2.0 - 1 = 0.05
    // lies outside it.
    domain.Deviation = *domain.Calculator / *domain.AirKerma - 1.0;
    domain.Inside = std::abs(*domain.Deviation) <= kHvlDomainTolerance;
  } else {
    // If only one HVL is found, the beam is outside the domain and Deviation stays empty.
    domain.Inside = !domain.Calculator && !domain.AirKerma;
  }
  return domain;
}

}  // namespace fluencalc
