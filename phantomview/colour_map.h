// The colour map of the pictures and the mapping of tally values onto it.
#pragma once

#include <cstdint>

namespace phantomview {

struct Rgb {
  std::uint8_t r, g, b;
};

// A perceptually uniform colour map from dark blue-violet (t = 0) through teal to yellow
// (t = 1), equal steps of t looking like equal steps of brightness, readable in grey print and
// by colour-blind readers. Computed from the published degree-6 polynomial least-squares fit to
// the viridis colour map (one polynomial per channel, coefficients c0..c6 below, in Horner form);
// the fit stays within about 4/255 of the tabulated map, farthest at the two ends. t is clamped to
// 0..1; not-a-number gives the colour of 0.
Rgb viridis(double t);

// A diverging colour map for signed values such as differences: blue (t = 0) through a light
// neutral grey (t = 0.5, zero) to red (t = 1), linear in each half between the end colours of
// the widely used cool-warm map, so that the sign reads at a glance and zero stands out as
// neither. t is clamped to 0..1; not-a-number gives the colour of 0.5.
Rgb diverging(double t);

// How values are spread over the colour map: linear from `low` to `high`, or logarithmic from
// `low` (> 0) to `high`. Values below `low` (and, on the logarithmic scale, zero and negative
// values) take the colour of the bottom, values above `high` that of the top.
struct ColourScale {
  bool logarithmic = false;
  double low = 0.0;
  double high = 1.0;
};

// A logarithmic scale spans this many decades below the largest value: Monte Carlo cells with
// only a few events lie three to four decades below the peak, and the colours further down
// would show nothing but noise.
constexpr double LogScaleDecades = 4.0;

// The scale for a map whose largest value is `maximum` and smallest positive value
// `minimumPositive` (0 when no value is positive): linear from 0 to the maximum, or logarithmic
// from max(minimumPositive, maximum / 10^LogScaleDecades) to the maximum. A map without any
// positive value gets the range 0..1 (linear) or 0.1..1 (logarithmic), so that it draws in the
// bottom colour instead of dividing by zero.
ColourScale scaleFor(double maximum, double minimumPositive, bool logarithmic);

// A linear scale symmetric about zero, from -largest |value| to +largest |value| (-1..1 for a
// map of zeros), for the diverging colour map.
ColourScale symmetricScaleFor(double largestMagnitude);

// Position of a value on the scale, 0..1 (clamped).
double scalePosition(const ColourScale& scale, double value);

}  // namespace phantomview
