/*
 * Turns an unfiltered tube spectrum into filtered photon numbers, converts them to exposure or
 * energy for display, and derives beam-quality figures from them. ComputeTransmissionCurve weights
 * a photon-number spectrum by energy and the air coefficient, attenuates it step by step through
 * aluminium or copper and records the percentage left; ThicknessAtTransmission reads a crossing
 * off that curve, and HalfValueLayer and ComputeBeamQuality combine the two. Every loop over a
 * spectrum ends at HighestBin(kvp).
 */
#include "engine/filtration.h"

#include <cmath>

#include "common/energy_grid.h"
#include "engine/tube_spectrum.h"

namespace engine {

namespace {

// The half-value layer is where half of the exposure is left: 50 %; the quarter-value layer,
// the end of the second HVL, where a quarter is left.
constexpr double kHalfPercent = 50.0;
constexpr double kQuarterPercent = 25.0;
// Bins 1 ... 10 (up to 5 keV) take no part in the exposure weighting.
constexpr int kFirstWeightedBin = 11;
// The normalisation by the first sum starts at bin 21 (10.5 keV). Bins 11 ... 20 keep their
// un-normalised weights; this matches the HVL values the calculator has always shown (their
// weight is negligible behind any realistic inherent filtration).
constexpr int kFirstNormalisedBin = 21;

// Any absorber other than Aluminum gets the copper column.
const GridArray& CoefficientOf(const Coefficients& coefficients, Absorber absorber) {
  return absorber == Absorber::Aluminum ? coefficients.Aluminum : coefficients.Copper;
}

}  // namespace

// Each bin is multiplied by Beer-Lambert terms exp(-mu t); an empty optional slot has attenuation
// 0 and thickness 0, so its term is exp(0) = 1.
GridArray ApplyFiltration(const Coefficients& coefficients, const FilterSet& filters,
                          const GridArray& source, double kvp, double tInh, double tAl,
                          double tCu) {
  const OptionalFilter& f1 = filters.Slot(1);
  const OptionalFilter& f2 = filters.Slot(2);
  const OptionalFilter& f3 = filters.Slot(3);
  GridArray target{};
  const int top = HighestBin(kvp);
  // Inherent filtration is counted as aluminium, so it only lengthens the aluminium path.
  const double aluminum_path = tAl + tInh;
  for (int i = 2; i <= top; ++i) {
    const double e2 = std::exp((-f2.Attenuation[i]) * f2.Thickness);
    const double e3 = std::exp((-f3.Attenuation[i]) * f3.Thickness);
    const double e1 = std::exp((-f1.Attenuation[i]) * f1.Thickness);
    const double optional = e1 * e2 * e3;
    const double e_al = std::exp((-coefficients.Aluminum[i]) * aluminum_path);
    const double e_cu = std::exp((-coefficients.Copper[i]) * tCu);
    // The factors are multiplied in a fixed order; regrouping them can change the last bits of the
    // result and so every HVL derived from it.
    target[i] = (((source[i] * e_al) * e_cu) * optional) / common::BinEnergyKeV(i);
  }
  return target;
}

double SpectrumPeak(const GridArray& spectrum, double kvp) {
  const int top = HighestBin(kvp);
  double peak = 0.0;
  for (int i = 2; i <= top; ++i) {
    if (spectrum[i] > peak)
      peak = spectrum[i];
  }
  return peak;
}

double SpectrumSum(const GridArray& spectrum, double kvp) {
  const int top = HighestBin(kvp);
  double sum = 0.0;
  for (int i = 2; i <= top; ++i)
    sum += spectrum[i];
  return sum;
}

GridArray ToDisplayQuantity(const Coefficients& coefficients, const GridArray& photons,
                            DisplayQuantity quantity, double kvp) {
  GridArray shown = photons;
  if (quantity == DisplayQuantity::PhotonNumber)
    return shown;
  // Bin 1 and bins above top are copied from photons unconverted.
  const int top = HighestBin(kvp);
  for (int i = 2; i <= top; ++i) {
    if (quantity == DisplayQuantity::Exposure) {
      shown[i] = common::BinEnergyKeV(i) * (coefficients.AirEnergy[i] * shown[i]);
    } else {
      shown[i] = common::BinEnergyKeV(i) * shown[i];
    }
  }
  return shown;
}

// Aluminium covers 300 × 0.01 = 3 cm, copper 1000 × 0.001 = 1 cm; the copper count is
// kTransmissionSteps, the size of the curve array.
AbsorberSteps StepsOf(Absorber absorber) {
  if (absorber == Absorber::Aluminum)
    return {0.01, 300};
  return {0.001, kTransmissionSteps};
}

std::optional<TransmissionCurve> ComputeTransmissionCurve(const Coefficients& coefficients,
                                                          const GridArray& photons, double kvp,
                                                          Absorber absorber, double stopAtPercent) {
  const int top = HighestBin(kvp);
  const AbsorberSteps steps = StepsOf(absorber);
  const GridArray& mu = CoefficientOf(coefficients, absorber);
  GridArray work{};  // the exposure spectrum, attenuated step by step

  double s0 = 0.0;
  for (int i = kFirstWeightedBin; i <= top; ++i) {
    work[i] = (photons[i] * coefficients.AirEnergy[i]) * common::BinEnergyKeV(i);
    s0 += work[i];
  }
  // The negated test also returns empty for NaN, which fails every comparison.
  if (!(s0 != 0.0 && std::isfinite(s0)))
    return std::nullopt;
  double s1 = 0.0;
  for (int i = kFirstNormalisedBin; i <= top; ++i) {
    work[i] = work[i] / s0;
    s1 += work[i];
  }
  // When top is below 21 the normalising loop adds nothing, s1 stays 0 and the curve is empty.
  if (!(s1 != 0.0 && std::isfinite(s1)))
    return std::nullopt;

  // The attenuation factor of one step is the same at every step; computing it once gives the
  // same bits as computing it at each step.
  GridArray step_factor{};
  for (int i = kFirstWeightedBin; i <= top; ++i) {
    step_factor[i] = std::exp((-mu[i]) * steps.Step);
  }
  TransmissionCurve curve{};
  // Entry k is the transmission after k × Step of absorber; each pass multiplies the working
  // spectrum once more by the step factor.
  for (int k = 1; k <= steps.Count; ++k) {
    double sk = 0.0;
    for (int i = kFirstWeightedBin; i <= top; ++i) {
      work[i] = work[i] * step_factor[i];
      sk += work[i];
    }
    curve[k] = (sk / s1) * 100.0;
    // Entry 1 is always kept, and NaN also stops the steps. The entries after the stop stay 0,
    // which is at or below any positive percentage a search looks for.
    if (k >= 2 && !(curve[k] > stopAtPercent))
      break;
  }
  return curve;
}

std::optional<double> ThicknessAtTransmission(const TransmissionCurve& curve, Absorber absorber,
                                              double percent) {
  const int count = StepsOf(absorber).Count;
  int k = 2;  // entry 1 is never tested
  while (k <= count && curve[k] > percent)
    ++k;
  if (k > count)
    return std::nullopt;  // no crossing within the steps
  // The log interpolation needs both bracketing entries positive; an entry that underflowed to 0
  // gives empty.
  if (!(curve[k - 1] > 0.0 && curve[k] > 0.0))
    return std::nullopt;
  const double a = std::log(curve[k - 1]);
  const double b = std::log(curve[k]);
  if (b == a)
    return std::nullopt;
  // d is the fraction of one step past entry k - 1; e.g. curve[4] = 60, curve[5] = 40, percent 50
  // give k = 5, d = ln(5/6) / ln(2/3) ≈ 0.45.
  const double d = (std::log(percent) - a) / (b - a);
  // The factor 0.01 gives cm for aluminium (0.01 cm steps) and mm for copper (0.001 cm = 0.01 mm
  // steps); the example above gives 0.01 × 4.45 = 0.0445 cm.
  const double thickness = 0.01 * ((k - 1) + d);
  if (!std::isfinite(thickness))
    return std::nullopt;
  return thickness;
}

std::optional<double> HalfValueLayer(const Coefficients& coefficients, const GridArray& photons,
                                     double kvp, Absorber absorber) {
  // Stopping at 50 % ends the steps at the very entry the search then finds.
  const std::optional<TransmissionCurve> curve =
      ComputeTransmissionCurve(coefficients, photons, kvp, absorber, kHalfPercent);
  if (!curve)
    return std::nullopt;
  return ThicknessAtTransmission(*curve, absorber, kHalfPercent);
}

BeamQuality ComputeBeamQuality(const Coefficients& coefficients, const GridArray& photons,
                               double kvp, Absorber absorber) {
  BeamQuality quality;
  const int top = HighestBin(kvp);
  double weight_sum = 0.0;
  double energy_sum = 0.0;
  for (int i = kFirstWeightedBin; i <= top; ++i) {
    const double weight = (photons[i] * coefficients.AirEnergy[i]) * common::BinEnergyKeV(i);
    weight_sum += weight;
    energy_sum += weight * common::BinEnergyKeV(i);
  }
  if (weight_sum > 0.0 && std::isfinite(energy_sum))
    quality.MeanEnergy = energy_sum / weight_sum;

  // One curve run down to 25 % serves both searches, since the 50 % crossing comes at the same or
  // an earlier entry.
  const std::optional<TransmissionCurve> curve =
      ComputeTransmissionCurve(coefficients, photons, kvp, absorber, kQuarterPercent);
  if (!curve)
    return quality;
  quality.FirstHvl = ThicknessAtTransmission(*curve, absorber, kHalfPercent);
  const std::optional<double> quarter = ThicknessAtTransmission(*curve, absorber, kQuarterPercent);
  // SecondHvl needs both crossings; Homogeneity is set only for a positive second HVL, so its
  // division never has a zero or negative divisor.
  if (quality.FirstHvl && quarter) {
    quality.SecondHvl = *quarter - *quality.FirstHvl;
    if (*quality.SecondHvl > 0.0)
      quality.Homogeneity = *quality.FirstHvl / *quality.SecondHvl;
  }
  return quality;
}

std::optional<double> FluenceMeanEnergy(const GridArray& photons, double kvp) {
  const int top = HighestBin(kvp);
  double count = 0.0;
  double energy = 0.0;
  for (int i = 2; i <= top; ++i) {
    count += photons[i];
    energy += photons[i] * common::BinEnergyKeV(i);
  }
  if (!(count > 0.0) || !std::isfinite(energy))
    return std::nullopt;
  return energy / count;
}

std::optional<double> EffectiveEnergy(const Coefficients& coefficients, double hvlAluminumCm) {
  if (!(hvlAluminumCm > 0.0) || !std::isfinite(hvlAluminumCm))
    return std::nullopt;
  // A mono-energetic beam is halved when exp(-mu × HVL) = 1/2, so mu = ln 2 / HVL; e.g. 0.25 cm
  // gives mu ≈ 2.77 /cm.
  const double mu = std::log(2.0) / hvlAluminumCm;
  const GridArray& al = coefficients.Aluminum;
  if (mu < al[kBinCount])
    return std::nullopt;  // harder than the grid's top energy
  // Going down from bin 299, the first bin whose coefficient reaches mu is the lower energy of the
  // bracket; if no bin reaches it, the result is empty.
  for (int i = kBinCount - 1; i >= 1; --i) {
    if (al[i] < mu)
      continue;
    // al[i] >= mu > al[i + 1]: between bins i and i + 1.
    if (!(al[i + 1] > 0.0) || al[i] == al[i + 1])
      return std::nullopt;
    const double e0 = common::BinEnergyKeV(i);
    const double e1 = common::BinEnergyKeV(i + 1);
    // The fraction d of the way from ln al[i] to ln al[i + 1] is applied again from ln e0 to ln
    // e1: a log-log interpolation.
    const double d = std::log(mu / al[i]) / std::log(al[i + 1] / al[i]);
    return std::exp(std::log(e0) + d * (std::log(e1) - std::log(e0)));
  }
  return std::nullopt;
}

}  // namespace engine
