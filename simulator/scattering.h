// Scattering of a photon in water, as the method reads:
//  - incoherent (Compton) scattering: Kahn's sampling of eps = E / E' from the Klein-Nishina
//    distribution, the Compton angle of eps, the scattering-function test that thins it with
//    water's incoherent scattering function S(x), the deposit of the electron's energy and the
//    turn of the flight direction;
//  - coherent (Rayleigh) scattering: the momentum transfer drawn from the form factor F(x), the
//    Thomson test, the turn of the flight direction.
//
// The functions take the source of uniform numbers as a template parameter: UniformGenerator
// in the run, a scripted sequence in tests. Every quantity is stored in single precision and
// every expression evaluated in double precision, in the order the formulas are written. The
// shortcuts that give the same floats sooner live in float_shortcuts.h.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>

#include "bracket_cache.h"
#include "float_shortcuts.h"
#include "input_data.h"
#include "photon_state.h"
#include "physics_constants.h"
#include "tallies.h"
#include "uniform_functions.h"
#include "uniform_generator.h"

namespace phantomrun {

// The most backward Compton angle's cosine a sample takes: the float next to -1.
constexpr float BackwardCosK = -1.0f + 0x1p-24f;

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

// The azimuth of a drawn uniform: from the table when it came from the reference generator.
inline void azimuthOf(const ScatterData& data, Draw r, float& cPhi, float& sPhi) {
  if (r.entry >= 0) {
    cPhi = data.azimuth[r.entry][0];
    sPhi = data.azimuth[r.entry][1];
  } else {
    azimuth(r.value, cPhi, sPhi);
  }
}
inline void azimuthOf(const ScatterData&, FineDraw r, float& cPhi, float& sPhi) {
  azimuth(r.value, cPhi, sPhi);
}

// Turns the flight direction by the scattering angle (cosT, sinT) and an azimuth drawn here,
// relative to the direction of the step that ended at the interaction point.
template <class Uniforms>
void newDirection(const ScatterData& data, Uniforms& uniforms, PhotonState& p, float cosT,
                  float sinT) {
  float cPhi, sPhi;
  azimuthOf(data, draw(uniforms), cPhi, sPhi);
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

// ---- Incoherent scattering ----

// Kahn's sampling of eps = E / E' in A = 1 / alpha (alpha = E / mc^2): groups of three uniforms
// R1, R2, R3 are drawn until one is accepted. For R1 <= B (B = (A + 2) / (9 A + 2)) eps = 1 + 2 R2
// / A, accepted when 4 (1 / eps - 1 / eps^2) > R3; otherwise eps = (A + 2) / (2 (1 - R2) + A),
// accepted when 0.5 (c^2 + 1 / eps) > R3 with c = A - eps A + 1, the cosine of the angle.
template <class Uniforms>
inline float sampleKahn(const KahnConstants& kahn, float b, Uniforms& uniforms) {
  for (;;) {
    const float r1 = uniforms.next();
    const float r2 = uniforms.next();
    const float r3 = uniforms.next();
    float eps;
    if (r1 > b) {
      if (kahnAcceptsAboveB(kahn, r2, r3, eps))
        return eps;
    } else {
      eps = static_cast<float>(kahn.twoByA * r2 + 1.0);
      if (4.0 * (1.0 / eps - 1.0 / (static_cast<double>(eps) * eps)) > r3)
        return eps;
    }
  }
}

// The scattering angle of a sampled eps: cosK = 1 - (eps - 1) A, theta = atan(sqrt(1 - cosK^2) /
// cosK) folded into 0..pi and stored as a float.
struct ComptonAngle {
  float theta = 0.0f;
  // Strictly inside (-1, 1) and not 0: the sines and cosine come from `functions` (float
  // shortcuts), else from the library's sin and cos of theta.
  bool fast = false;
  AngleFunctions functions;
};

inline ComptonAngle comptonAngle(float eps, double e) {
  ComptonAngle angle;
  float cosK = static_cast<float>(1.0 - (eps - 1.0) * (ElectronRestEnergy / e));
  if (cosK == 0.0f) {
    angle.theta = static_cast<float>(static_cast<double>(Pi) * 0.5);
    return angle;
  }
  if (cosK > 1.0f)
    cosK = 1.0f;
  // eps reaches 1 + 2 / A only for R2 next to 1, and its float rounding may then put cosK at or
  // below -1: below, sinK would be NaN and the photon lost in a rejection loop that never ends;
  // at -1, atan(-0) = -0 escapes the fold and turns a backward scattering into a forward one.
  // Such a sample is taken at the nearest float above -1. The reference generator's R2 stays
  // below 0.99994, which keeps cosK above -0.9998; uniforms with more bits come close enough.
  if (!(cosK > -1.0f))
    cosK = BackwardCosK;
  const double sinK = std::sqrt(1.0 - static_cast<double>(cosK) * cosK);
  angle.fast = cosK > -1.0f && cosK < 1.0f;
  // The arctangent from approximateAtan whenever its rounding to a float is certain.
  double atanValue = 0.0;
  float low = 0.0f;
  if (approximateAtan(cosK, sinK, atanValue) &&
      (low = static_cast<float>(atanValue - AngleMargin)) ==
          static_cast<float>(atanValue + AngleMargin)) {
    angle.theta = low;
  } else {
    atanValue = std::atan(sinK / cosK);
    angle.theta = static_cast<float>(atanValue);
  }
  // Folded into 0..pi; the sign of cosK is random, so both values are formed.
  const float folded = static_cast<float>(static_cast<double>(Pi) + angle.theta);
  angle.theta = maskedSelect(angle.theta < 0.0f, folded, angle.theta);
  if (angle.fast)
    angle.functions = angleFunctions(cosK, sinK, atanValue, angle.theta);
  return angle;
}

// The scattering-function test: below x = 10 per Angstrom the angle is kept with probability
// S(x) / S(max), S interpolated linearly in the table, drawing one uniform; above, S is taken as
// saturated and the angle kept without a draw.
template <class Uniforms>
inline bool scatteringFunctionAccepts(const ScatterData& data, const ComptonAngle& angle, double e,
                                      Uniforms& uniforms) {
  const float theta = angle.theta;
  const auto librarySinHalf = [theta] { return std::sin(theta * 0.5); };
  const auto transfer = [e](double sinHalf) { return momentumTransfer(sinHalf, e); };
  const float xq = angle.fast ? checkedFloat(angle.functions.sinHalf, transfer, librarySinHalf)
                              : transfer(librarySinHalf());
  if (!(xq < ScatterFunctionLimit))
    return true;
  const int32_t i = data.xBrackets.upper(data.x.data(), ScatterRows, xq);
  const float s =
      static_cast<float>(data.scatterSlope[i] * (xq - static_cast<double>(data.x[i - 1])) +
                         data.scatterFunction[i - 1]);
  const float r = uniforms.next();
  return static_cast<double>(s) / data.scatterMax >= r;
}

// The photon after the scattering: its energy E' = E / (1 + (E / mc^2)(1 - cos theta)) and the
// cosine and sine of the angle, each the float of the library's cos and sin of theta.
struct ComptonOutcome {
  float energy = 0.0f;
  float cosTheta = 0.0f;
  float sinTheta = 0.0f;
};

inline ComptonOutcome comptonOutcome(const ComptonAngle& angle, double e) {
  const double thetaD = angle.theta;
  const auto libraryCos = [thetaD] { return std::cos(thetaD); };
  const auto librarySin = [thetaD] { return std::sin(thetaD); };
  const auto toFloat = [](double v) { return static_cast<float>(v); };
  const auto energy = [e](double cosTheta) { return comptonEnergy(e, cosTheta); };
  ComptonOutcome out;
  if (angle.fast) {
    out.energy = checkedFloat(angle.functions.cosTheta, energy, libraryCos);
    out.cosTheta = checkedFloat(angle.functions.cosTheta, toFloat, libraryCos);
    out.sinTheta = checkedFloat(angle.functions.sinTheta, toFloat, librarySin);
  } else {
    out.energy = energy(libraryCos());
    out.sinTheta = toFloat(librarySin());
    out.cosTheta = toFloat(libraryCos());
  }
  return out;
}

// Incoherent scattering at the photon's energy E: samples E' and the angle, deposits the
// electron's energy (E - E') x weight in the slice with the photon's current kind, and turns
// the direction. The photon's energy becomes E'.
template <class Uniforms>
void incoherentScattering(const ScatterData& data, Tallies& tallies, Uniforms& uniforms,
                          PhotonState& p) {
  const double e = p.energy;
  const float a = static_cast<float>(ElectronRestEnergy / e);
  const float b = static_cast<float>((a + 2.0) / (9.0 * a + 2.0));
  const KahnConstants kahn = kahnConstants(a);
  ComptonAngle angle;
  do {
    angle = comptonAngle(sampleKahn(kahn, b, uniforms), e);
  } while (!scatteringFunctionAccepts(data, angle, e, uniforms));
  const ComptonOutcome out = comptonOutcome(angle, e);
  depositInSlice(tallies, p.kind, p.x, p.y, p.z, static_cast<float>((e - out.energy) * p.weight));
  newDirection(data, uniforms, p, out.cosTheta, out.sinTheta);
  p.energy = out.energy;
}

// ---- Coherent scattering ----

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
