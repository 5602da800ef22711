// Scattering of a photon in water: incoherent (Compton) scattering sampled from the
// Klein-Nishina distribution by Kahn's rejection method and thinned with water's incoherent
// scattering function S(x); coherent (Rayleigh) scattering sampled from the form factor F(x)
// and the Thomson factor; both followed by the turn of the flight direction.
//
// The functions take the source of uniform numbers as a template parameter: UniformGenerator
// in the run, a scripted sequence in tests. Every quantity is stored in single precision and
// every expression evaluated in double precision, in the order the formulas are written.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "bracket_cache.h"
#include "input_data.h"
#include "photon_state.h"
#include "physics_constants.h"
#include "tallies.h"
#include "uniform_generator.h"

namespace phantomrun {

// The most backward Compton angle's cosine a sample takes: the float next to -1.
constexpr float BackwardCosK = -1.0f + 0x1p-24f;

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

// Water's scattering data in the form the samplers use, with the per-interval differences and
// slopes and the azimuth cosines and sines for every generator entry precomputed with exactly
// the operations of the formulas.
struct ScatterData {
  std::array<float, ScatterRows + 1> x{};
  std::array<float, ScatterRows + 1> scatterFunction{};
  std::array<float, ScatterRows + 1> cumulative{};
  float scatterMax = 0.0f;
  float cumulativeTop = 0.0f;
  std::array<double, ScatterRows + 1> xStep{};           // x[i] - x[i-1]
  std::array<double, ScatterRows + 1> cumulativeStep{};  // cumulative[i] - cumulative[i-1]
  std::array<double, ScatterRows + 1> scatterSlope{};    // (S[i] - S[i-1]) / (x[i] - x[i-1])
  // cos(R 2 pi) and sin(R 2 pi) for each generator entry, side by side.
  std::array<std::array<float, 2>, GeneratorModulus> azimuth{};
  // Brackets of the momentum transfer below 10 per Angstrom (64 cells per unit) and of the
  // cumulative probability (1024 cells).
  BracketCache<640> xBrackets;
  BracketCache<1024> cumulativeBrackets;
};

void fillScatterData(ScatterData& data, const ScatterTable& table);

// Sines and cosine of the stored Compton angle without calling sin and cos.
//
// The angle is theta = float(atan(t)), t = sqrt(1 - cosK^2) / cosK, folded into 0..pi. Its
// half-angle sine and its sine and cosine follow from cosK and the small rounding offset
// delta = theta - acos(cosK), known from the atan value that gave theta (the library's, or
// approximateAtan's within 2e-15 of it):
//   sin(theta / 2) = sqrt((1 - cosK) / 2) cos(delta / 2) + sqrt((1 + cosK) / 2) sin(delta / 2)
//   sin theta = sqrt(1 - cosK^2) cos delta + cosK sin delta
//   cos theta = cosK cos delta - sqrt(1 - cosK^2) sin delta
// |delta| < 1e-6 (float rounding of theta, plus for cosK < 0 the 6.3e-7 by which the stored pi
// 3.141592 falls short of pi), so two terms of each series are exact to far below double
// rounding (the dropped terms stay below 1e-20), and the
// results differ from the library's sin and cos of theta by less than 3e-15 in all (the error of
// the atan value, of t, of the square roots and of the library's own values included). A float
// computed from such a value is taken only if both ends of the interval +-AngleMargin around it
// give the same float; otherwise the library value is used. Every stored float is therefore the one
// the library functions give.
constexpr double AngleMargin = 0x1p-44;  // 5.7e-14: twenty times the error bound above
// pi in two parts, so that theta - (pi + atan) is formed without losing delta.
constexpr double PiHigh = 3.141592653589793;
constexpr double PiLow = 1.2246467991473532e-16;

// atan(sinK / cosK) without calling atan, for the stored Compton angle.
//
// The direction (x, y) = (cosK, sinK), turned by pi when cosK < 0 so that x > 0, lies at the
// angle beta = atan(sinK / cosK) in (-pi/2, pi/2). The table splits cosK into ArcCells cells of
// width 1/256 and holds for each the angle beta_k halfway across the cell's range of angles, with
// its cosine and sine. The cell follows from cosK alone, so the table is read while sinK is being
// computed. Turning (x, y) back by beta_k gives sin(beta - beta_k) = y cos(beta_k) - x sin(beta_k),
// and beta - beta_k is its arcsine. The two cells next to cosK = -1 and 1, where the angle changes
// fastest, are left to the library; in the others |beta - beta_k| < 0.019, and four terms of the
// arcsine series leave out less than 1e-17. The rounding of sinK, of the table's cosines and sines
// and of the turn keeps the result within 2e-15 of beta, and the library's atan of the rounded
// quotient lies within 4e-16 of it: the two differ by far less than AngleMargin, which the stored
// angle's rounding check allows for.
constexpr int32_t ArcCells = 512;
constexpr double ArcCellsPerUnit = ArcCells / 2;

struct ArcEntry {
  double angle = 0.0;  // beta_k
  double cos = 1.0;
  double sin = 0.0;
};

std::array<ArcEntry, ArcCells> makeArcTable();
inline const std::array<ArcEntry, ArcCells> ArcTable = makeArcTable();

// For 2^-20 <= |cosK| < 1 - 1/256 and sinK = sqrt(1 - cosK^2): sets atanValue and returns true.
// Returns false for any other cosK (a NaN included).
inline bool approximateAtan(float cosK, double sinK, double& atanValue) {
  // Cell k holds cosK from -1 + k / 256 to -1 + (k + 1) / 256. Adding 256 to cosK x 256 is exact
  // for |cosK| >= 2^-20 (and 2^-20 keeps a tiny negative cosK from rounding into cell 256), so the
  // truncation gives the cell without a branch on the sign.
  const double x = std::abs(static_cast<double>(cosK));
  if (!(x >= 0x1p-20 && x < 1.0 - 1.0 / ArcCellsPerUnit))
    return false;
  const ArcEntry& a = ArcTable[static_cast<int32_t>(cosK * ArcCellsPerUnit + ArcCellsPerUnit)];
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

// cosK strictly between -1 and 1 and not 0; atanValue = atan(t) as the library returns it or
// within 2e-15 of it (approximateAtan),
// sinK = sqrt(1 - cosK^2) as used for t, theta the stored angle.
inline AngleFunctions angleFunctions(float cosK, double sinK, double atanValue, float theta) {
  const double c = cosK;
  // theta - acos(cosK): acos(cosK) is atan(t) for cosK > 0 and pi + atan(t) for cosK < 0. The
  // sign is random, so pi or 0 is subtracted (subtracting 0 changes nothing).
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
// the expression is monotone in y, so equal floats at both ends settle it.
template <class Expression, class LibraryValue>
inline float checkedFloat(double approximation, Expression expression, LibraryValue library) {
  const float low = expression(approximation - AngleMargin);
  const float high = expression(approximation + AngleMargin);
  return low == high ? low : expression(library());
}

// Momentum transfer sin(theta/2) / lambda, per Angstrom, from sin(theta / 2) and E.
inline float momentumTransfer(double sinHalf, double e) {
  return static_cast<float>(sinHalf * e / Hc);
}

// Energy after Compton scattering through an angle of cosine cosTheta.
inline float comptonEnergy(double e, double cosTheta) {
  return static_cast<float>(e / (1.0 + (e / ElectronRestEnergy) * (1.0 - cosTheta)));
}

// The azimuth of a scattering, phi = R 2 pi, as its cosine and sine.
inline void azimuth(float r, float& cPhi, float& sPhi) {
  const float phi = static_cast<float>(static_cast<double>(r) * Pi * 2.0);
  cPhi = static_cast<float>(std::cos(phi));
  sPhi = static_cast<float>(std::sin(phi));
}

// Turns the flight direction by the scattering angle (cosT, sinT) and an azimuth drawn here,
// relative to the direction of the step that ended at the interaction point.
template <class Uniforms>
void newDirection(const ScatterData& data, Uniforms& uniforms, PhotonState& p, float cosT,
                  float sinT) {
  const Draw r = draw(uniforms);
  float cPhi, sPhi;
  if (r.entry >= 0) {
    cPhi = data.azimuth[r.entry][0];
    sPhi = data.azimuth[r.entry][1];
  } else {
    azimuth(r.value, cPhi, sPhi);
  }
  const float cosTheta0 = p.cosTheta, sinTheta0 = p.sinTheta;
  const float cosPhi0 = p.cosPhi, sinPhi0 = p.sinPhi;
  float cosTheta = static_cast<float>(static_cast<double>(cPhi) * sinT * sinTheta0 +
                                      static_cast<double>(cosT) * cosTheta0);
  if (cosTheta > 1.0f)
    cosTheta = 1.0f;
  const float sinTheta =
      static_cast<float>(std::sqrt(1.0 - static_cast<double>(cosTheta) * cosTheta));
  float cosPhi, sinPhi;
  if (sinTheta == 0.0f) {
    sinPhi = 0.0f;
    cosPhi = 1.0f;
  } else {
    const float q = static_cast<float>(static_cast<double>(sPhi) * sinT / sinTheta);
    if (sinTheta0 == 0.0f) {
      // The old direction ran along the z axis: the azimuth is taken from -x.
      sinPhi = sPhi;
      cosPhi = -cPhi;
    } else {
      const float r2 = static_cast<float>(
          (static_cast<double>(cosT) - static_cast<double>(cosTheta) * cosTheta0) /
          (static_cast<double>(sinTheta0) * sinTheta));
      sinPhi =
          static_cast<float>(static_cast<double>(q) * cosPhi0 + static_cast<double>(sinPhi0) * r2);
      cosPhi =
          static_cast<float>(static_cast<double>(cosPhi0) * r2 - static_cast<double>(q) * sinPhi0);
    }
  }
  p.cosTheta = cosTheta;
  p.sinTheta = sinTheta;
  p.cosPhi = cosPhi;
  p.sinPhi = sinPhi;
}

// Kahn's acceptance test in the branch R1 > B, 0.5 (c^2 + 1 / eps) > R3, with
// eps = float((A + 2) / (2 (1 - R2) + A)) and c = float(A - eps A + 1).
//
// The test is random, so its branch is often mispredicted, and the two divisions before it
// delay the moment the processor learns so. With N = A + 2 and D = 2 (1 - R2) + A (both exact
// in double) and the real numbers eps* = N / D and c* = 1 + A - A eps* = (D (1 + A) - A N) / D,
// the test on eps* and c* reads, multiplied by D^2 N > 0, 0.5 (N (D (1 + A) - A N)^2 + D^3) >
// R3 D^2 N: products only. The stored eps and c differ from eps* and c* by their rounding to
// float, which moves 0.5 (c^2 + 1 / eps) by less than (A + 3.2) 2^-24 (A eps* <= A + 2, |c| <= 1);
// the products' own rounding is far smaller. Where the two sides differ by more than the margin
// (A + 8) 2^-24 times D^2 N the sign decides; otherwise the test is made as written.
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

// Incoherent scattering at the photon's energy E: samples E' and the angle, deposits the
// electron's energy (E - E') x weight in the slice with the photon's current kind, and turns
// the direction. The photon's energy becomes E'.
template <class Uniforms>
void incoherentScattering(const ScatterData& data, Tallies& tallies, Uniforms& uniforms,
                          PhotonState& p) {
  const double e = p.energy;
  // Kahn's method in A = 1/alpha (alpha = E / mc^2) and eps = E / E'.
  const float a = static_cast<float>(ElectronRestEnergy / e);
  const float b = static_cast<float>((a + 2.0) / (9.0 * a + 2.0));
  const KahnConstants kahn = kahnConstants(a);
  float theta;
  AngleFunctions angle;
  bool fast = false;
  for (;;) {
    const float r1 = uniforms.next();
    const float r2 = uniforms.next();
    const float r3 = uniforms.next();
    float eps;
    if (r1 > b) {
      if (!kahnAcceptsAboveB(kahn, r2, r3, eps))
        continue;
    } else {
      eps = static_cast<float>(kahn.twoByA * r2 + 1.0);
      if (!(4.0 * (1.0 / eps - 1.0 / (static_cast<double>(eps) * eps)) > r3))
        continue;
    }
    float cosK = static_cast<float>(1.0 - (eps - 1.0) * (ElectronRestEnergy / e));
    // Away from cosK = 0 and +-1 the sines and cosine come from angleFunctions.
    fast = false;
    if (cosK == 0.0f) {
      theta = static_cast<float>(static_cast<double>(Pi) * 0.5);
    } else {
      if (cosK > 1.0f)
        cosK = 1.0f;
      // eps reaches 1 + 2 / A only for R2 next to 1, and its float rounding may then put cosK
      // at or below -1: below, sinK would be NaN and the photon lost in a rejection loop that
      // never ends; at -1, atan(-0) = -0 escapes the fold and turns a backward scattering into
      // a forward one. Such a sample is taken at the nearest float above -1. The reference
      // generator's R2 stays below 0.99994, which keeps cosK above -0.9998; uniforms with more
      // bits come close enough.
      if (!(cosK > -1.0f))
        cosK = BackwardCosK;
      const double sinK = std::sqrt(1.0 - static_cast<double>(cosK) * cosK);
      // Strictly inside (-1, 1), and not a NaN: the angle comes from approximateAtan whenever
      // its rounding to a float is certain, and the sines and cosine from angleFunctions.
      fast = cosK > -1.0f && cosK < 1.0f;
      double atanValue = 0.0;
      float low = 0.0f;
      if (approximateAtan(cosK, sinK, atanValue) &&
          (low = static_cast<float>(atanValue - AngleMargin)) ==
              static_cast<float>(atanValue + AngleMargin)) {
        theta = low;
      } else {
        atanValue = std::atan(sinK / cosK);
        theta = static_cast<float>(atanValue);
      }
      // Folded into 0..pi; the sign of cosK is random, so both values are formed.
      const float folded = static_cast<float>(static_cast<double>(Pi) + theta);
      theta = maskedSelect(theta < 0.0f, folded, theta);
      if (fast)
        angle = angleFunctions(cosK, sinK, atanValue, theta);
    }
    const auto librarySinHalf = [&] { return std::sin(theta * 0.5); };
    const auto transfer = [e](double sinHalf) { return momentumTransfer(sinHalf, e); };
    const float xq =
        fast ? checkedFloat(angle.sinHalf, transfer, librarySinHalf) : transfer(librarySinHalf());
    if (xq < ScatterFunctionLimit) {
      const int32_t i = data.xBrackets.upper(data.x.data(), ScatterRows, xq);
      const float s =
          static_cast<float>(data.scatterSlope[i] * (xq - static_cast<double>(data.x[i - 1])) +
                             data.scatterFunction[i - 1]);
      const float r = uniforms.next();
      if (!(static_cast<double>(s) / data.scatterMax >= r))
        continue;
    }
    break;
  }
  const double thetaD = theta;
  const auto libraryCos = [thetaD] { return std::cos(thetaD); };
  const auto librarySin = [thetaD] { return std::sin(thetaD); };
  const auto toFloat = [](double v) { return static_cast<float>(v); };
  const auto energy = [e](double cosTheta) { return comptonEnergy(e, cosTheta); };
  float ePrime, sinT, cosT;
  if (fast) {
    ePrime = checkedFloat(angle.cosTheta, energy, libraryCos);
    cosT = checkedFloat(angle.cosTheta, toFloat, libraryCos);
    sinT = checkedFloat(angle.sinTheta, toFloat, librarySin);
  } else {
    ePrime = energy(libraryCos());
    sinT = toFloat(librarySin());
    cosT = toFloat(libraryCos());
  }
  depositInSlice(tallies, p.kind, p.x, p.y, p.z, static_cast<float>((e - ePrime) * p.weight));
  newDirection(data, uniforms, p, cosT, sinT);
  p.energy = ePrime;
}

// Coherent scattering at the photon's energy E: samples the angle from F(x)^2 and the Thomson
// factor and turns the direction; the energy stays and nothing is scored.
template <class Uniforms>
void coherentScattering(const ScatterData& data, Uniforms& uniforms, PhotonState& p) {
  const double e = p.energy;
  float cosT;
  for (;;) {
    const float r = static_cast<float>(static_cast<double>(uniforms.next()) * data.cumulativeTop);
    const int32_t i = data.cumulativeBrackets.upper(data.cumulative.data(), ScatterRows, r);
    const float xs = static_cast<float>(
        data.xStep[i] * (r - static_cast<double>(data.cumulative[i - 1])) / data.cumulativeStep[i] +
        data.x[i - 1]);
    // Sine of half the scattering angle.
    const float q = static_cast<float>(static_cast<double>(xs) * Hc / e);
    if (q > 1.0f)
      continue;
    const float c = static_cast<float>(1.0 - 2.0 * q * q);
    const float r2 = uniforms.next();
    if (2.0 * r2 > 1.0 + static_cast<double>(c) * c)
      continue;
    cosT = c;
    if (cosT > 1.0f)
      cosT = 1.0f;
    break;
  }
  const float sinT = static_cast<float>(std::sqrt(1.0 - static_cast<double>(cosT) * cosT));
  newDirection(data, uniforms, p, cosT, sinT);
}

}  // namespace phantomrun
