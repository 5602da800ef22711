// The spectrum calculation behind the Calculate button and the half-value-layer matching, as
// values: conditions, filters and the attenuation table in, a spectrum with its half-value
// layers (or the matched inherent filtration) out, or the failure that prevented it.
#pragma once

#include <optional>
#include <string>

#include "engine/attenuation_table.h"
#include "engine/failure.h"
#include "engine/filter_set.h"
#include "engine/filtration.h"
#include "engine/grid.h"
#include "engine/tube_spectrum.h"

namespace engine {

// Shown for a half-value layer that the beam does not have within the search range
// (30 mm Al / 10 mm Cu) or that has no exposure to halve.
inline constexpr const char* kHvlNotFoundText = "-----";

// Trial steps the matching search takes at most: 10^4 steps of 0.1 mm are 1 m of aluminium
// equivalent either way from the typed filtration, far beyond any tube and any filter a
// measurement puts in the beam, so that every reachable measured HVL is found (added filters may
// call for a strongly negative inherent filtration) while an unreachable one ends the search in
// bounded time. Going down, the search ends earlier when the model leaves the number range.
inline constexpr int kMatchMaximumSteps = 10000;
// Trial step of the matching search: 0.01 cm = 0.1 mm of inherent filtration.
inline constexpr double kMatchStep = 0.01;

// The irradiation conditions as typed: thicknesses in mm, the voltage in kV, the angle in
// degrees. Numbers are read from them as the calculator reads every box (TextToNumber).
struct TypedConditions {
  std::string TubeVoltage;
  std::string TargetAngle;
  std::string InherentFilter;  // mm aluminium equivalent
  std::string AluminumFilter;
  std::string CopperFilter;
};

// The inputs of one calculation. The exchange-file header prints the typed texts, so they travel
// with the values.
struct IrradiationConditions {
  // As typed, except that a tube voltage outside 20 ... 150 kV reads as the limit used ("20" or
  // "150"), the text the tube-voltage box then shows.
  TypedConditions Texts;
  bool TubeVoltageLimited = false;  // the tube-voltage text was replaced by the limit
  Rectification RectificationMethod = Rectification::ConstantPotential;
  double TubeVoltage = 0.0;     // kVp, 20 ... 150
  double TargetAngle = 0.0;     // degrees
  double InherentFilter = 0.0;  // cm aluminium equivalent
  double AluminumFilter = 0.0;  // cm
  double CopperFilter = 0.0;    // cm
};

// The conditions the calculator starts with: 100 kV, 12 degrees, 2.5 mm Al inherent filtration,
// no added aluminium or copper. fluencalc takes them as its defaults.
TypedConditions StartUpConditions();

// Reads the numbers of the typed conditions and limits the tube voltage to 20 ... 150 kV (an
// unreadable voltage reads as 0 and becomes 20). Whether the values are usable is checked by the
// calculation itself.
IrradiationConditions ReadConditions(const TypedConditions& typed, Rectification rectification);

struct SpectrumResult {
  // The filtered relative photon number per bin: what B_FLUEN.dat holds.
  GridArray Photons{};
  double PhotonSum = 0.0;   // over bins 2 ... floor(2 kVp), > 0
  double PhotonPeak = 0.0;  // over the same bins
  // The spectrum in the display quantity, and its peak (the graph's full scale).
  DisplayQuantity Quantity = DisplayQuantity::PhotonNumber;
  GridArray Display{};
  double DisplayMaximum = 0.0;
  // Half-value layers of the photon-number spectrum, whatever the display quantity; empty when
  // the beam has none within 30 mm Al / 10 mm Cu.
  std::optional<double> HvlAluminumMm;
  std::optional<double> HvlCopperMm;
};

// One spectrum calculation: the tube spectrum, the filtration, the display quantity and both
// half-value layers. Fails, before computing, for conditions that would make the model undefined
// (a target angle whose tangent is zero, a number that is not finite) and, after it, for a
// spectrum out of the number range or without photons.
Outcome<SpectrumResult> CalculateSpectrum(const IrradiationConditions& conditions,
                                          const FilterSet& filters,
                                          const Coefficients& coefficients,
                                          DisplayQuantity quantity);

struct MatchedFiltration {
  // The inherent filtration (mm aluminium equivalent) at which the calculated HVL equals the
  // measured one; empty when the typed filtration already gives it.
  std::optional<double> InherentFilterMm;
};

// The search for the inherent filtration whose half-value layer in `absorber` equals the
// measured one, typed in mm of aluminium or of copper. Fails when the conditions or the
// measured value are unusable or the search ends without reaching the value: the model left the
// number range (the negative filtration overflows the attenuation factors) or lost its
// half-value layer, or kMatchMaximumSteps trials did not get there.
Outcome<MatchedFiltration> MatchInherentFiltration(const IrradiationConditions& conditions,
                                                   const FilterSet& filters,
                                                   const Coefficients& coefficients,
                                                   Absorber absorber,
                                                   const std::string& measuredHvlText);

// How a half-value layer in mm is shown: "#0.000", or "-----" when there is none.
std::string HvlText(const std::optional<double>& hvlMm);
// How a matched inherent filtration in mm is shown and then read back: "0.000" (-0.120).
std::string MatchedFiltrationText(double inherentFilterMm);

}  // namespace engine
