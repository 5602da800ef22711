#include "engine/filtration.h"

#include <cmath>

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

const GridArray& CoefficientOf(const SharedState& state, Absorber absorber) {
  return absorber == Absorber::Aluminum ? state.MuAluminum : state.MuCopper;
}

}  // namespace

void ApplyFiltration(const SharedState& state, const GridArray& source, GridArray& target,
                     double kvp, double tInh, double tAl, double tCu) {
  const int top = HighestBin(kvp);
  const double aluminum_path = tAl + tInh;
  for (int i = 2; i <= top; ++i) {
    const double e2 = std::exp((-state.FilterAttenuation[2][i]) * state.FilterThickness[2]);
    const double e3 = std::exp((-state.FilterAttenuation[3][i]) * state.FilterThickness[3]);
    const double e1 = std::exp((-state.FilterAttenuation[1][i]) * state.FilterThickness[1]);
    const double optional = e1 * e2 * e3;
    const double e_al = std::exp((-state.MuAluminum[i]) * aluminum_path);
    const double e_cu = std::exp((-state.MuCopper[i]) * tCu);
    target[i] = (((source[i] * e_al) * e_cu) * optional) / (kBinWidthKeV * i);
  }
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

void ToDisplayQuantity(SharedState& state, int displayQuantity, double kvp) {
  if (displayQuantity != kExposure && displayQuantity != kEnergy)
    return;
  const int top = HighestBin(kvp);
  for (int i = 2; i <= top; ++i) {
    if (displayQuantity == kExposure) {
      state.Spectrum[i] = (kBinWidthKeV * i) * (state.MuAirEnergy[i] * state.Spectrum[i]);
    } else {
      state.Spectrum[i] = (kBinWidthKeV * i) * state.Spectrum[i];
    }
  }
  state.PlotMaximum = 0.0;
  state.PlotMaximum = SpectrumPeak(state.Spectrum, kvp);
}

AbsorberSteps StepsOf(Absorber absorber) {
  if (absorber == Absorber::Aluminum)
    return {0.01, 300};
  return {0.001, kTransmissionSteps};
}

bool ComputeTransmissionCurve(SharedState& state, const GridArray& photons, double kvp,
                              Absorber absorber, GridArray& work) {
  const int top = HighestBin(kvp);
  const AbsorberSteps steps = StepsOf(absorber);
  const GridArray& mu = CoefficientOf(state, absorber);

  double s0 = 0.0;
  for (int i = kFirstWeightedBin; i <= top; ++i) {
    work[i] = (photons[i] * state.MuAirEnergy[i]) * i * 0.5;
    s0 += work[i];
  }
  if (!(s0 != 0.0 && std::isfinite(s0)))
    return false;
  double s1 = 0.0;
  for (int i = kFirstNormalisedBin; i <= top; ++i) {
    work[i] = work[i] / s0;
    s1 += work[i];
  }
  if (!(s1 != 0.0 && std::isfinite(s1)))
    return false;

  // The attenuation factor of one step is the same at every step; computing it once gives the
  // same bits as computing it at each step.
  GridArray step_factor{};
  for (int i = kFirstWeightedBin; i <= top; ++i) {
    step_factor[i] = std::exp((-mu[i]) * steps.Step);
  }
  for (int k = 1; k <= steps.Count; ++k) {
    double sk = 0.0;
    for (int i = kFirstWeightedBin; i <= top; ++i) {
      work[i] = work[i] * step_factor[i];
      sk += work[i];
    }
    state.TransmissionCurve[k] = (sk / s1) * 100.0;
  }
  return true;
}

std::optional<double> ThicknessAtTransmission(const SharedState& state, Absorber absorber,
                                              double percent) {
  const int count = StepsOf(absorber).Count;
  const auto& curve = state.TransmissionCurve;
  int k = 2;  // entry 1 is never tested
  while (k <= count && curve[k] > percent)
    ++k;
  if (k > count)
    return std::nullopt;  // no crossing within the steps
  if (!(curve[k - 1] > 0.0 && curve[k] > 0.0))
    return std::nullopt;
  const double a = std::log(curve[k - 1]);
  const double b = std::log(curve[k]);
  if (b == a)
    return std::nullopt;
  const double d = (std::log(percent) - a) / (b - a);
  const double thickness = 0.01 * ((k - 1) + d);
  if (!std::isfinite(thickness))
    return std::nullopt;
  return thickness;
}

std::optional<double> HalfValueLayer(SharedState& state, const GridArray& photons, double kvp,
                                     Absorber absorber, GridArray& work) {
  if (!ComputeTransmissionCurve(state, photons, kvp, absorber, work))
    return std::nullopt;
  return ThicknessAtTransmission(state, absorber, kHalfPercent);
}

BeamQuality ComputeBeamQuality(SharedState& state, const GridArray& photons, double kvp,
                               Absorber absorber, GridArray& work) {
  BeamQuality quality;
  const int top = HighestBin(kvp);
  double weight_sum = 0.0;
  double energy_sum = 0.0;
  for (int i = kFirstWeightedBin; i <= top; ++i) {
    const double weight = (photons[i] * state.MuAirEnergy[i]) * i * 0.5;
    weight_sum += weight;
    energy_sum += weight * (kBinWidthKeV * i);
  }
  if (weight_sum > 0.0 && std::isfinite(energy_sum))
    quality.MeanEnergy = energy_sum / weight_sum;

  if (!ComputeTransmissionCurve(state, photons, kvp, absorber, work))
    return quality;
  quality.FirstHvl = ThicknessAtTransmission(state, absorber, kHalfPercent);
  const std::optional<double> quarter = ThicknessAtTransmission(state, absorber, kQuarterPercent);
  if (quality.FirstHvl && quarter) {
    quality.SecondHvl = *quarter - *quality.FirstHvl;
    if (*quality.SecondHvl > 0.0)
      quality.Homogeneity = *quality.FirstHvl / *quality.SecondHvl;
  }
  return quality;
}

}  // namespace engine
