#include "colour_map.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace phantomview {

namespace {

// Coefficients c0..c6 of the degree-6 polynomial fit to viridis, per channel (red, green, blue),
// as published with the fit (a least-squares fit to the 256-entry table of the map).
constexpr std::array<std::array<double, 7>, 3> ViridisCoefficients = {{
    {0.2777273272234177, 0.1050930431085774, -0.3308618287255563, -4.634230498983486,
     6.228269936347081, 4.776384997670288, -5.435455855934631},
    {0.005407344544966578, 1.404613529898575, 0.214847559468213, -5.799100973351585,
     14.17993336680509, -13.74514537774601, 4.645852612178535},
    {0.3340998053353061, 1.384590162594685, 0.09509516302823659, -19.33244095627987,
     56.69055260068105, -65.35303263337234, 26.3124352495832},
}};

std::uint8_t channel(const std::array<double, 7>& c, double t) {
  // Horner's scheme: c0 + t(c1 + t(c2 + t(c3 + t(c4 + t(c5 + t c6))))).
  double value = c[6];
  for (int k = 5; k >= 0; --k)
    value = c[static_cast<std::size_t>(k)] + t * value;
  return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255.0));
}

// End and middle colours of the diverging map (cool-warm: blue, grey-white, red).
constexpr std::array<double, 3> DivergingLow = {59, 76, 192};
constexpr std::array<double, 3> DivergingMiddle = {221, 221, 221};
constexpr std::array<double, 3> DivergingHigh = {180, 4, 38};

}  // namespace

Rgb diverging(double t) {
  t = std::isnan(t) ? 0.5 : std::clamp(t, 0.0, 1.0);
  const auto& from = t < 0.5 ? DivergingLow : DivergingMiddle;
  const auto& to = t < 0.5 ? DivergingMiddle : DivergingHigh;
  const double u = t < 0.5 ? t * 2.0 : (t - 0.5) * 2.0;
  const auto mix = [&](std::size_t c) {
    return static_cast<std::uint8_t>(std::lround(from[c] + (to[c] - from[c]) * u));
  };
  return {mix(0), mix(1), mix(2)};
}

ColourScale symmetricScaleFor(double largestMagnitude) {
  if (!(largestMagnitude > 0.0) || !std::isfinite(largestMagnitude))
    return {false, -1.0, 1.0};
  return {false, -largestMagnitude, largestMagnitude};
}

Rgb viridis(double t) {
  t = std::isnan(t) ? 0.0 : std::clamp(t, 0.0, 1.0);
  return {channel(ViridisCoefficients[0], t), channel(ViridisCoefficients[1], t),
          channel(ViridisCoefficients[2], t)};
}

ColourScale scaleFor(double maximum, double minimumPositive, bool logarithmic) {
  if (!(maximum > 0.0))
    return logarithmic ? ColourScale{true, 0.1, 1.0} : ColourScale{false, 0.0, 1.0};
  if (!logarithmic)
    return {false, 0.0, maximum};
  const double floor = maximum * std::pow(10.0, -LogScaleDecades);
  double low = std::max(minimumPositive, floor);
  // A map of one positive value only still needs a range to draw on.
  if (!(low < maximum))
    low = maximum * 0.1;
  return {true, low, maximum};
}

double scalePosition(const ColourScale& scale, double value) {
  double t;
  if (scale.logarithmic) {
    if (!(value > 0.0))
      return 0.0;
    t = std::log(value / scale.low) / std::log(scale.high / scale.low);
  } else {
    t = (value - scale.low) / (scale.high - scale.low);
  }
  return std::isnan(t) ? 0.0 : std::clamp(t, 0.0, 1.0);
}

}  // namespace phantomview
