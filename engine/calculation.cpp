#include "engine/calculation.h"

#include <cmath>

#include "engine/number_format.h"
#include "engine/text_number.h"

namespace engine {

namespace {

// Typed millimetres to the centimetres the model works in.
constexpr double kCmPerMm = 0.1;
// The aluminium HVL (cm) is shown in mm.
constexpr double kMmPerCm = 10.0;

Failure Because(FailureReason reason, std::string text = {}) {
  return Failure{.Reason = reason, .Text = std::move(text)};
}

// The conditions the model is undefined for: a target angle whose tangent is zero, or a number
// that is not finite (the optional filters' thicknesses included).
std::optional<Failure> CheckConditions(const IrradiationConditions& c, const FilterSet& filters) {
  if (!std::isfinite(c.TargetAngle))
    return Because(FailureReason::TargetAngleNotFinite, c.Texts.TargetAngle);
  if (!std::isfinite(TargetCotangent(c.TargetAngle)))
    return Because(FailureReason::TargetAngleTangentZero, c.Texts.TargetAngle);
  const struct {
    FailureReason Reason;
    const std::string& Text;
    double Value;
  } thicknesses[] = {
      {FailureReason::InherentFilterNotFinite, c.Texts.InherentFilter, c.InherentFilter},
      {FailureReason::AluminumFilterNotFinite, c.Texts.AluminumFilter, c.AluminumFilter},
      {FailureReason::CopperFilterNotFinite, c.Texts.CopperFilter, c.CopperFilter}};
  for (const auto& t : thicknesses) {
    if (!std::isfinite(t.Value))
      return Because(t.Reason, t.Text);
  }
  for (int k = 1; k <= kFilterSlots; ++k) {
    if (!std::isfinite(filters.Slot(k).Thickness))
      return Failure{.Reason = FailureReason::OptionalFilterThicknessNotFinite, .Count = k};
  }
  return std::nullopt;
}

bool AllFinite(const GridArray& spectrum) {
  for (int i = 1; i <= kBinCount; ++i) {
    if (!std::isfinite(spectrum[i]))
      return false;
  }
  return true;
}

}  // namespace

TypedConditions StartUpConditions() {
  return {.TubeVoltage = "100",
          .TargetAngle = "12",
          .InherentFilter = "2.5",
          .AluminumFilter = "0",
          .CopperFilter = "0"};
}

IrradiationConditions ReadConditions(const TypedConditions& typed, Rectification rectification) {
  IrradiationConditions c;
  c.Texts = typed;
  c.RectificationMethod = rectification;
  c.TubeVoltage = TextToNumber(typed.TubeVoltage);
  if (c.TubeVoltage > kMaximumTubeVoltage) {
    c.TubeVoltage = kMaximumTubeVoltage;
    c.TubeVoltageLimited = true;
  } else if (!(c.TubeVoltage >= kMinimumTubeVoltage)) {
    c.TubeVoltage = kMinimumTubeVoltage;
    c.TubeVoltageLimited = true;
  }
  if (c.TubeVoltageLimited)
    c.Texts.TubeVoltage = NumberToText(c.TubeVoltage);
  c.TargetAngle = TextToNumber(typed.TargetAngle);
  c.InherentFilter = TextToNumber(typed.InherentFilter) * kCmPerMm;
  c.AluminumFilter = TextToNumber(typed.AluminumFilter) * kCmPerMm;
  c.CopperFilter = TextToNumber(typed.CopperFilter) * kCmPerMm;
  return c;
}

Outcome<SpectrumResult> CalculateSpectrum(const IrradiationConditions& c, const FilterSet& filters,
                                          const Coefficients& coefficients,
                                          DisplayQuantity quantity) {
  if (std::optional<Failure> unusable = CheckConditions(c, filters))
    return *unusable;
  const double kvp = c.TubeVoltage;

  SpectrumResult r;
  r.Photons = ApplyFiltration(
      coefficients, filters,
      ComputeTubeSpectrum(coefficients.Tungsten, kvp, c.TargetAngle, c.RectificationMethod), kvp,
      c.InherentFilter, c.AluminumFilter, c.CopperFilter);
  if (!AllFinite(r.Photons))
    return Because(FailureReason::SpectrumOutOfRange);
  r.PhotonPeak = SpectrumPeak(r.Photons, kvp);
  r.PhotonSum = SpectrumSum(r.Photons, kvp);
  if (!(r.PhotonSum > 0.0))
    return Because(FailureReason::NoPhotonPassesFiltration);

  r.Quantity = quantity;
  r.Display = ToDisplayQuantity(coefficients, r.Photons, quantity, kvp);
  r.DisplayMaximum =
      quantity == DisplayQuantity::PhotonNumber ? r.PhotonPeak : SpectrumPeak(r.Display, kvp);

  const std::optional<double> hvl_al =
      HalfValueLayer(coefficients, r.Photons, kvp, Absorber::Aluminum);
  if (hvl_al)
    r.HvlAluminumMm = *hvl_al * kMmPerCm;
  r.HvlCopperMm = HalfValueLayer(coefficients, r.Photons, kvp, Absorber::Copper);
  return r;
}

// The search steps the inherent filtration t by 0.1 mm from the typed value toward the measured
// HVL until the trial HVL H(t) passes it, then interpolates linearly between the last two
// trials. `measured` and the trial HVLs are cm of aluminium or mm of copper.
Outcome<MatchedFiltration> MatchInherentFiltration(const IrradiationConditions& c,
                                                   const FilterSet& filters,
                                                   const Coefficients& coefficients,
                                                   Absorber absorber,
                                                   const std::string& measuredHvlText) {
  if (std::optional<Failure> unusable = CheckConditions(c, filters))
    return *unusable;
  double measured = TextToNumber(measuredHvlText);
  if (absorber == Absorber::Aluminum)
    measured = measured * kCmPerMm;
  if (!std::isfinite(measured))
    return Because(FailureReason::MeasuredHvlNotFinite, measuredHvlText);

  const GridArray unfiltered = ComputeTubeSpectrum(coefficients.Tungsten, c.TubeVoltage,
                                                   c.TargetAngle, c.RectificationMethod);
  if (!AllFinite(unfiltered))
    return Because(FailureReason::TubeSpectrumOutOfRange);

  // H(t): the HVL of the spectrum filtered with inherent filtration t; empty when the trial
  // spectrum has no HVL or leaves the number range.
  auto trial = [&](double t) -> std::optional<double> {
    const GridArray filtered = ApplyFiltration(coefficients, filters, unfiltered, c.TubeVoltage, t,
                                               c.AluminumFilter, c.CopperFilter);
    if (!AllFinite(filtered))
      return std::nullopt;
    return HalfValueLayer(coefficients, filtered, c.TubeVoltage, absorber);
  };
  const Failure unreachable =
      Because(absorber == Absorber::Aluminum ? FailureReason::AluminumHvlUnreachable
                                             : FailureReason::CopperHvlUnreachable,
              measuredHvlText);

  // A half-value-layer search ends after its K steps of 0.01 (cm Al / mm Cu), so no trial HVL
  // exceeds 0.01 K (30 mm Al / 10 mm Cu): a larger measured value is out of reach at once.
  if (measured > 0.01 * StepsOf(absorber).Count)
    return unreachable;

  std::optional<double> h = trial(c.InherentFilter);
  if (!h)
    return Because(FailureReason::NoHvlAtTypedFiltration);
  if (*h == measured)
    return MatchedFiltration{};

  // The HVL need not move toward the measured value at every step (near zero aluminium it does
  // not), so the search only ends on reaching it, on losing the HVL or after kMatchMaximumSteps.
  const bool shrink = *h > measured;  // the filtration must shrink to lower the HVL
  double t = c.InherentFilter;
  double h_prev = *h;
  for (int step = 1;; ++step) {
    if (step > kMatchMaximumSteps)
      return unreachable;
    t = shrink ? t - kMatchStep : t + kMatchStep;
    h_prev = *h;
    h = trial(t);
    if (!h)
      return unreachable;
    if (shrink ? *h <= measured : *h >= measured)
      break;
  }
  // Linear interpolation between the last two trials; h_prev lies strictly on the other side of
  // the measured value, so the denominators are not zero.
  const double t_new = shrink ? t + kMatchStep * (measured - *h) / (h_prev - *h)
                              : (t - kMatchStep) + kMatchStep * (measured - h_prev) / (*h - h_prev);
  return MatchedFiltration{kMmPerCm * t_new};
}

std::string HvlText(const std::optional<double>& hvlMm) {
  return hvlMm ? FormatNumber(*hvlMm, kPatternHvl) : std::string(kHvlNotFoundText);
}

std::string MatchedFiltrationText(double inherentFilterMm) {
  return FormatNumber(inherentFilterMm, kPatternMatchedFiltration);
}

}  // namespace engine
