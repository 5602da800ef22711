#include "engine/calculation.h"

#include <cmath>
#include <optional>

#include "engine/exchange_file.h"
#include "engine/filtration.h"
#include "engine/number_format.h"
#include "engine/text_number.h"
#include "engine/tube_spectrum.h"

namespace engine {

namespace {

// Typed millimetres to the centimetres the model works in.
constexpr double kCmPerMm = 0.1;
// The aluminium HVL (cm) is shown in mm.
constexpr double kMmPerCm = 10.0;

// The irradiation conditions of one calculation, read from the window.
struct IrradiationConditions {
  double TubeVoltage = 0.0;     // kVp, limited to 20 ... 150
  double TargetAngle = 0.0;     // degrees
  double InherentFilter = 0.0;  // cm aluminium equivalent
  double AluminumFilter = 0.0;  // cm
  double CopperFilter = 0.0;    // cm
};

// Reads the boxes in the order Text1, Text5, Text2, Text3, Text4. The tube voltage is limited
// to 20 ... 150 kV and the box then shows the limit used. False with `problem` set when a value
// would make the model undefined: a target angle whose tangent is zero or a box whose number
// is not finite (the optional filters' thicknesses included).
bool ReadConditions(const SharedState& state, WindowPort& window, IrradiationConditions& c,
                    std::string& problem) {
  c.TubeVoltage = TextToNumber(window.Text("Text1"));
  if (c.TubeVoltage > kMaximumTubeVoltage) {
    window.SetText("Text1", "150");
    c.TubeVoltage = kMaximumTubeVoltage;
  } else if (!(c.TubeVoltage >= kMinimumTubeVoltage)) {
    window.SetText("Text1", "20");
    c.TubeVoltage = kMinimumTubeVoltage;
  }
  const std::string angle_text = window.Text("Text5");
  const std::string inherent_text = window.Text("Text2");
  const std::string aluminum_text = window.Text("Text3");
  const std::string copper_text = window.Text("Text4");
  c.TargetAngle = TextToNumber(angle_text);
  c.InherentFilter = TextToNumber(inherent_text) * kCmPerMm;
  c.AluminumFilter = TextToNumber(aluminum_text) * kCmPerMm;
  c.CopperFilter = TextToNumber(copper_text) * kCmPerMm;

  if (!std::isfinite(c.TargetAngle)) {
    problem = "Target angle '" + angle_text + "' is not a finite number";
    return false;
  }
  if (!std::isfinite(TargetCotangent(c.TargetAngle))) {
    problem = "Target angle '" + angle_text +
              "': its tangent is zero, so the electrons' escape path is undefined";
    return false;
  }
  const struct {
    const char* Label;
    const std::string& Text;
    double Value;
  } thicknesses[] = {{"Inherent filtration", inherent_text, c.InherentFilter},
                     {"Added filter (Al)", aluminum_text, c.AluminumFilter},
                     {"Added filter (Cu)", copper_text, c.CopperFilter}};
  for (const auto& t : thicknesses) {
    if (!std::isfinite(t.Value)) {
      problem = std::string(t.Label) + " '" + t.Text + "' is not a finite number";
      return false;
    }
  }
  for (int k = 1; k <= kFilterSlots; ++k) {
    if (!std::isfinite(state.FilterThickness[k])) {
      problem = "Optional filter (" + std::to_string(k) + ") has a thickness that is not finite";
      return false;
    }
  }
  return true;
}

bool AllFinite(const GridArray& spectrum) {
  for (int i = 1; i <= kBinCount; ++i) {
    if (!std::isfinite(spectrum[i]))
      return false;
  }
  return true;
}

// Bins 1..300 of the spectrum under calculation back to 0 (bin 0 is never used).
void ClearSpectrum(SharedState& state) {
  for (int i = 1; i <= kBinCount; ++i)
    state.Spectrum[i] = 0.0;
}

// Ends a calculation that cannot be completed: no half-made spectrum stays in the state, the
// graph scale is what it was before, the window shows the message.
bool Fail(SharedState& state, WindowPort& window, double previousPlotMaximum,
          const std::string& message) {
  ClearSpectrum(state);
  state.PlotMaximum = previousPlotMaximum;
  window.ReportFailure(message);
  return false;
}

std::string HvlText(const std::optional<double>& hvl, double scale) {
  return hvl ? FormatNumber(*hvl * scale, kPatternHvl) : std::string(kHvlNotFoundText);
}

// The HVL matching search, one algorithm for both absorbers: `measured` and the trial HVLs are
// cm of aluminium or mm of copper.
bool MatchHvl(SharedState& state, WindowPort& window, Absorber absorber) {
  const double previous_maximum = state.PlotMaximum;
  ClearSpectrum(state);

  IrradiationConditions c;
  std::string problem;
  if (!ReadConditions(state, window, c, problem))
    return Fail(state, window, previous_maximum, problem);
  const std::string measured_text = window.Text("Text13");
  const char* unit = absorber == Absorber::Aluminum ? " mm Al" : " mm Cu";
  double measured = TextToNumber(measured_text);
  if (absorber == Absorber::Aluminum)
    measured = measured * kCmPerMm;
  if (!std::isfinite(measured)) {
    return Fail(state, window, previous_maximum,
                "Measured HVL '" + measured_text + "' is not a finite number");
  }

  ComputeTubeSpectrum(state, c.TubeVoltage, c.TargetAngle, state.RectificationCode);
  if (!AllFinite(state.Spectrum)) {
    return Fail(state, window, previous_maximum,
                "The target angle gives a spectrum out of the number range; no spectrum");
  }

  // H(t): the HVL of the spectrum filtered with inherent filtration t; empty when the trial
  // spectrum has no HVL or leaves the number range.
  GridArray& work = state.HvlWork;
  auto trial = [&](double t) -> std::optional<double> {
    ApplyFiltration(state, state.Spectrum, state.FilteredSpectrum, c.TubeVoltage, t,
                    c.AluminumFilter, c.CopperFilter);
    state.PlotMaximum = SpectrumPeak(state.FilteredSpectrum, c.TubeVoltage);
    if (!AllFinite(state.FilteredSpectrum))
      return std::nullopt;
    return HalfValueLayer(state, state.FilteredSpectrum, c.TubeVoltage, absorber, work);
  };
  const std::string unreachable =
      "The measured HVL " + measured_text + unit +
      " cannot be reached with any inherent filtration from -10 to 100 mm Al";

  std::optional<double> h = trial(c.InherentFilter);
  if (!h) {
    return Fail(state, window, previous_maximum,
                "No HVL can be computed at the typed inherent filtration; nothing to match");
  }
  if (*h != measured) {
    const bool shrink = *h > measured;  // the filtration must shrink to lower the HVL
    double t = c.InherentFilter;
    double h_prev = *h;
    while (true) {
      t = shrink ? t - kMatchStep : t + kMatchStep;
      if (shrink ? t < kMatchMinimumInherent : t > kMatchMaximumInherent) {
        return Fail(state, window, previous_maximum, unreachable);
      }
      h_prev = *h;
      h = trial(t);
      if (!h)
        return Fail(state, window, previous_maximum, unreachable);
      if (shrink ? *h <= measured : *h >= measured)
        break;
      // The HVL must keep moving toward the measured value; if it stalls or turns, more
      // filtration steps will not reach it.
      if (shrink ? !(*h < h_prev) : !(*h > h_prev)) {
        return Fail(state, window, previous_maximum, unreachable);
      }
    }
    // Linear interpolation between the last two trials; h_prev lies strictly on the other
    // side of the measured value, so the denominators are not zero.
    const double t_new = shrink
                             ? t + kMatchStep * (measured - *h) / (h_prev - *h)
                             : (t - kMatchStep) + kMatchStep * (measured - h_prev) / (*h - h_prev);
    window.SetText("Text2", FormatNumber(kMmPerCm * t_new, kPatternMatchedFiltration));
  }

  window.ProcessPendingEvents();
  // The trials' peaks were working values: should the final calculation fail, the graph keeps
  // the scale it had before the matching.
  state.PlotMaximum = previous_maximum;
  return CalculateSpectrum(state, window);
}

}  // namespace

bool CalculateSpectrum(SharedState& state, WindowPort& window) {
  const double previous_maximum = state.PlotMaximum;
  ClearSpectrum(state);

  IrradiationConditions c;
  std::string problem;
  if (!ReadConditions(state, window, c, problem))
    return Fail(state, window, previous_maximum, problem);
  const double kvp = c.TubeVoltage;

  ComputeTubeSpectrum(state, kvp, c.TargetAngle, state.RectificationCode);
  ApplyFiltration(state, state.Spectrum, state.Spectrum, kvp, c.InherentFilter, c.AluminumFilter,
                  c.CopperFilter);
  if (!AllFinite(state.Spectrum)) {
    return Fail(state, window, previous_maximum,
                "The target angle or the filtration gives a spectrum out of the number range; "
                "B_FLUEN.dat was not written");
  }

  const double peak = SpectrumPeak(state.Spectrum, kvp);
  const double sum = SpectrumSum(state.Spectrum, kvp);
  if (!(sum > 0.0)) {
    return Fail(state, window, previous_maximum,
                "No photon passes the filtration (the spectrum is zero); B_FLUEN.dat was not "
                "written");
  }
  state.PlotMaximum = peak;
  const GridArray photons = state.Spectrum;

  const ExchangeHeaderLabels& labels = window.HeaderLabels();
  const ExchangeHeader header =
      BuildExchangeHeader(labels, state, window.Text("Text1"), c.TargetAngle, window.Text("Text2"),
                          window.Text("Text3"), window.Text("Text4"));
  std::string error;
  if (!WriteExchangeFile(kExchangeFile, header, labels.ShiftJis, state.Spectrum, sum, peak,
                         error)) {
    return Fail(state, window, previous_maximum, error);
  }
  state.PhotonSpectrum = photons;
  state.TubeVoltage = kvp;

  window.ProcessPendingEvents();
  ToDisplayQuantity(state, state.DisplayQuantity, kvp);
  window.PlotSpectrum(state);

  const std::optional<double> hvl_al =
      HalfValueLayer(state, photons, kvp, Absorber::Aluminum, state.HvlWork);
  const std::optional<double> hvl_cu =
      HalfValueLayer(state, photons, kvp, Absorber::Copper, state.HvlWorkCu);
  window.SetText("Text9", HvlText(hvl_al, kMmPerCm));
  window.SetText("Text8", HvlText(hvl_cu, 1.0));
  return true;
}

bool MatchHvlAluminum(SharedState& state, WindowPort& window) {
  return MatchHvl(state, window, Absorber::Aluminum);
}

bool MatchHvlCopper(SharedState& state, WindowPort& window) {
  return MatchHvl(state, window, Absorber::Copper);
}

}  // namespace engine
