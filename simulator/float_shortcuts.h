// Shortcuts of the scattering kernels that give exactly the floats the plain formulas give, only
// sooner: the Compton angle's arctangent from a table and a short series, its sines and cosine
// from cosK without calling sin and cos, Kahn's acceptance test without divisions, and a select
// without a branch. Each shortcut knows a bound of its error and falls back to the plain formula
// wherever that bound could change a stored float. The derivations of the bounds:
// docs/float-shortcuts.md.
#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <type_traits>

namespace phantomrun {

// condition ? a : b through a bit mask, for a condition that is random from one call to the
// next: a branch on it would be mispredicted half the time, and the compiler turns a plain
// conditional expression into one.
template <class Real>
inline Real maskedSelect(bool condition, Real a, Real b) {
  using Bits = std::conditional_t<sizeof(Real) == 8, uint64_t, uint32_t>;
  const Bits mask = Bits{0} - static_cast<Bits>(condition);
  return std::bit_cast<Real>(
      static_cast<Bits>((std::bit_cast<Bits>(a) & mask) | (std::bit_cast<Bits>(b) & ~mask)));
}

// ---- The Compton angle's functions ----

// How far a shortcut's value of atan, sin(theta / 2), sin theta or cos theta may lie from the
// library's: twenty times the proven bound of 3e-15 (docs/float-shortcuts.md, "Angle margin").
constexpr double AngleMargin = 0x1p-44;  // 5.7e-14
// pi in two parts, so that theta - (pi + atan) is formed without losing delta.
constexpr double PiHigh = 3.141592653589793;
constexpr double PiLow = 1.2246467991473532e-16;

// The table of approximateAtan: cosK in -1..1 split into cells of 1/256, each with the angle
// halfway across its range of angles and that angle's cosine and sine.
constexpr int32_t ArcCells = 512;
constexpr double ArcCellsPerUnit = ArcCells / 2;

struct ArcEntry {
  double angle = 0.0;  // beta_k
  double cos = 1.0;
  double sin = 0.0;
};

std::array<ArcEntry, ArcCells> makeArcTable();
inline const std::array<ArcEntry, ArcCells> ArcTable = makeArcTable();

// atan(sinK / cosK) without calling atan, within 2e-15 of the library's value (docs/float-
// shortcuts.md, "Arctangent"). For 2^-20 <= |cosK| < 1 - 1/256 and sinK = sqrt(1 - cosK^2): sets
// atanValue and returns true. Returns false for any other cosK (a NaN included); the two cells
// next to cosK = -1 and 1, where the angle changes fastest, are left to the library.
inline bool approximateAtan(float cosK, double sinK, double& atanValue) {
  // Adding 256 to cosK x 256 is exact for |cosK| >= 2^-20 (and 2^-20 keeps a tiny negative cosK
  // from rounding into cell 256), so the truncation gives the cell without a branch on the sign.
  const double x = std::abs(static_cast<double>(cosK));
  if (!(x >= 0x1p-20 && x < 1.0 - 1.0 / ArcCellsPerUnit))
    return false;
  const ArcEntry& a = ArcTable[static_cast<int32_t>(cosK * ArcCellsPerUnit + ArcCellsPerUnit)];
  // (x, y) = (cosK, sinK) turned by pi when cosK < 0, then turned back by beta_k: the arcsine of
  // its y is beta - beta_k, which four terms of the series give.
  const double y = std::copysign(sinK, static_cast<double>(cosK));
  const double s = y * a.cos - x * a.sin;
  const double s2 = s * s;
  // asin s = s + s^3 / 6 + 3 s^5 / 40 + 5 s^7 / 112 + ...
  atanValue = a.angle + (s + s * s2 * (1.0 / 6.0 + s2 * (3.0 / 40.0 + s2 * (5.0 / 112.0))));
  return true;
}

struct AngleFunctions {
  double sinHalf = 0.0;  // sin(theta / 2), within AngleMargin
  double sinTheta = 0.0;
  double cosTheta = 0.0;
};

// sin(theta / 2), sin theta and cos theta of the stored angle theta from cosK and the small
// rounding offset delta = theta - acos(cosK), within 3e-15 of the library's sin and cos of theta
// (docs/float-shortcuts.md, "Sines and cosine"). cosK strictly between -1 and 1 and not 0;
// atanValue = atan(t) as the library returns it or as approximateAtan gives it; sinK =
// sqrt(1 - cosK^2) as used for t.
inline AngleFunctions angleFunctions(float cosK, double sinK, double atanValue, float theta) {
  const double c = cosK;
  // acos(cosK) is atan(t) for cosK > 0 and pi + atan(t) for cosK < 0. The sign is random, so pi
  // or 0 is subtracted (subtracting 0 changes nothing).
  const bool turned = cosK < 0.0f;
  const double delta =
      ((static_cast<double>(theta) - maskedSelect(turned, PiHigh, 0.0)) - atanValue) -
      maskedSelect(turned, PiLow, 0.0);
  const double delta2 = delta * delta;
  AngleFunctions a;
  a.sinHalf = std::sqrt((1.0 - c) * 0.5) * (1.0 - delta2 * 0.125) +
              std::sqrt((1.0 + c) * 0.5) * (delta * 0.5);
  a.sinTheta = sinK * (1.0 - delta2 * 0.5) + c * delta;
  a.cosTheta = c * (1.0 - delta2 * 0.5) - sinK * delta;
  return a;
}

// float(expression(y)) for the library value y, given an approximation within AngleMargin of it:
// the expression is monotone in y, so equal floats at both ends settle it; otherwise the library
// value is computed. The float is therefore always the one the library functions give.
template <class Expression, class LibraryValue>
inline float checkedFloat(double approximation, Expression expression, LibraryValue library) {
  const float low = expression(approximation - AngleMargin);
  const float high = expression(approximation + AngleMargin);
  return low == high ? low : expression(library());
}

// ---- Kahn's acceptance test without divisions ----

// The test 0.5 (c^2 + 1 / eps) > R3 of the branch R1 > B, with eps = float((A + 2) / (2 (1 - R2)
// + A)) and c = float(A - eps A + 1), multiplied out to products only; where the two sides lie
// closer than the rounding margin (A + 8) 2^-24 D^2 N the test is made as written
// (docs/float-shortcuts.md, "Kahn's test").
constexpr double KahnMarginPerA = 0x1p-24;      // float rounding of eps, scaled by A through c
constexpr double KahnMarginBase = 8 * 0x1p-24;  // that of c and 1 / eps, with room to spare

struct KahnConstants {
  double a = 0.0;       // A as stored in single precision
  double n = 0.0;       // A + 2
  double margin = 0.0;  // (A + 8) 2^-24
  double twoByA = 0.0;  // 2 / A, for the branch R1 <= B
};

inline KahnConstants kahnConstants(float a) {
  const double ad = a;
  return {ad, ad + 2.0, ad * KahnMarginPerA + KahnMarginBase, 2.0 / ad};
}

// Sets eps as the formula gives it and returns the test's outcome.
inline bool kahnAcceptsAboveB(const KahnConstants& k, float r2, float r3, float& eps) {
  const double d = 2.0 * (1.0 - r2) + k.a;
  eps = static_cast<float>(k.n / d);
  const double x = d * (k.a + 1.0) - k.a * k.n;
  const double d2n = d * d * k.n;
  const double difference = 0.5 * (k.n * x * x + d * d * d) - r3 * d2n;
  const double margin = k.margin * d2n;
  if (difference > margin)
    return true;
  if (difference < -margin)
    return false;
  const float c = static_cast<float>(k.a - static_cast<double>(eps) * k.a + 1.0);
  return 0.5 * (static_cast<double>(c) * c + 1.0 / eps) > r3;
}

}  // namespace phantomrun
