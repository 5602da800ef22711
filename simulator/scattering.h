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
#include <cmath>

#include "input_data.h"
#include "photon_state.h"
#include "tallies.h"
#include "uniform_generator.h"

namespace phantomrun {

constexpr double ElectronRestEnergy = 511.0;  // keV
constexpr float Hc = 12.4f;      // keV Angstrom: wavelength = hc / E (stored as 12.3999996)
constexpr float Pi = 3.141592f;  // as the angle formulas use it (stored as 3.1415920)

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
  std::array<float, GeneratorModulus> cosAzimuth{};      // cos(R 2 pi) for each generator entry
  std::array<float, GeneratorModulus> sinAzimuth{};
};

void fillScatterData(ScatterData& data, const ScatterTable& table);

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
    cPhi = data.cosAzimuth[r.entry];
    sPhi = data.sinAzimuth[r.entry];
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

// Smallest i >= 2 with table[i] > value, for a non-decreasing table whose last entry exceeds
// the value: the upper row of the interpolation bracket.
inline int32_t upperRow(const std::array<float, ScatterRows + 1>& table, float value) {
  return static_cast<int32_t>(
      std::upper_bound(table.begin() + 2, table.begin() + ScatterRows + 1, value) - table.begin());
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
  float theta;
  for (;;) {
    const float r1 = uniforms.next();
    const float r2 = uniforms.next();
    const float r3 = uniforms.next();
    float eps;
    if (r1 > b) {
      eps = static_cast<float>((a + 2.0) / (2.0 * (1.0 - r2) + a));
      const float c = static_cast<float>(a - static_cast<double>(eps) * a + 1.0);
      if (!(0.5 * (static_cast<double>(c) * c + 1.0 / eps) > r3))
        continue;
    } else {
      eps = static_cast<float>((2.0 / a) * r2 + 1.0);
      if (!(4.0 * (1.0 / eps - 1.0 / (static_cast<double>(eps) * eps)) > r3))
        continue;
    }
    float cosK = static_cast<float>(1.0 - (eps - 1.0) * (ElectronRestEnergy / e));
    if (cosK == 0.0f) {
      theta = static_cast<float>(static_cast<double>(Pi) * 0.5);
    } else {
      if (cosK > 1.0f)
        cosK = 1.0f;
      theta =
          static_cast<float>(std::atan(std::sqrt(1.0 - static_cast<double>(cosK) * cosK) / cosK));
      if (theta < 0.0f)
        theta = static_cast<float>(static_cast<double>(Pi) + theta);
    }
    // Momentum transfer sin(theta/2) / lambda, per Angstrom.
    const float xq = static_cast<float>(std::sin(theta * 0.5) * e / Hc);
    if (xq < ScatterFunctionLimit) {
      const int32_t i = upperRow(data.x, xq);
      const float s =
          static_cast<float>(data.scatterSlope[i] * (xq - static_cast<double>(data.x[i - 1])) +
                             data.scatterFunction[i - 1]);
      const float r = uniforms.next();
      if (!(static_cast<double>(s) / data.scatterMax >= r))
        continue;
    }
    break;
  }
  const float ePrime = static_cast<float>(
      e / (1.0 + (e / ElectronRestEnergy) * (1.0 - std::cos(static_cast<double>(theta)))));
  const float sinT = static_cast<float>(std::sin(static_cast<double>(theta)));
  const float cosT = static_cast<float>(std::cos(static_cast<double>(theta)));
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
    const int32_t i = upperRow(data.cumulative, r);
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
