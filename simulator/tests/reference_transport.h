// The photon history written the straightforward way, formula by formula, with no table,
// cache or search shortcut: the yardstick that the production transport must match bit for bit.
#pragma once

#include <cmath>

#include "input_data.h"
#include "photon_state.h"
#include "tallies.h"
#include "uniform_generator.h"

namespace phantomrun::reference {

// Each formula runs in double through d and is rounded to float by f wherever a float is stored,
// so these rounding points are part of the result.
inline double d(float v) {
  return static_cast<double>(v);
}
inline float f(double v) {
  return static_cast<float>(v);
}

// Both constants enter the angles and the momentum transfer directly, so the results follow these
// exact digits.
constexpr float Pi = 3.141592f;
constexpr float Hc = 12.4f;

// Draws one uniform for the azimuth, phi = 2 Pi r1, and turns the direction by the polar angle
// whose cosine is cosT, so the new direction's dot product with the old one is cosT.
template <class Generator>
inline void newDirection(Generator& g, PhotonState& p, float cosT, float sinT) {
  const float r1 = g.next();
  const float phi = f(d(r1) * Pi * 2);
  const float cPhi = f(std::cos(phi));
  const float sPhi = f(std::sin(phi));
  float cosTheta = f(d(cPhi) * sinT * p.sinTheta + d(cosT) * p.cosTheta);
  // Rounding can push the cosine just past 1, which would make the square root below NaN.
  if (cosTheta > 1.0f)
    cosTheta = 1.0f;
  const float sinTheta = f(std::sqrt(1 - d(cosTheta) * cosTheta));
  float sinPhi, cosPhi;
  if (sinTheta == 0.0f) {
    sinPhi = 0.0f;
    cosPhi = 1.0f;
  } else {
    const float q = f(d(sPhi) * sinT / sinTheta);
    // With the old direction along z, the formula for r would divide by zero, so the azimuth comes
    // straight from phi with its cosine negated.
    if (p.sinTheta == 0.0f) {
      sinPhi = sPhi;
      cosPhi = -cPhi;
    } else {
      const float r = f((d(cosT) - d(cosTheta) * p.cosTheta) / (d(p.sinTheta) * sinTheta));
      sinPhi = f(d(q) * p.cosPhi + d(p.sinPhi) * r);
      cosPhi = f(d(p.cosPhi) * r - d(q) * p.sinPhi);
    }
  }
  p.cosTheta = cosTheta;
  p.sinTheta = sinTheta;
  p.cosPhi = cosPhi;
  p.sinPhi = sinPhi;
}

// Kahn sampling of eps, the old energy over the new: a = 511/e and b = (a+2)/(9a+2) pick the
// branch, and every rejection restarts with three new numbers. At e = 511, a = 1 and b = 3/11; r1
// = 0.2 takes the second branch, and r2 = 0.5 gives eps = 2, cosK = 0 and theta = pi/2.
template <class Generator>
inline void incoherent(const ScatterTable& t, Tallies& tallies, Generator& g, PhotonState& p) {
  const float e = p.energy;
  const float a = f(511.0 / e);
  const float b = f((d(a) + 2) / (9 * d(a) + 2));
  float theta;
  for (;;) {
    const float r1 = g.next(), r2 = g.next(), r3 = g.next();
    float eps;
    if (r1 > b) {
      eps = f((d(a) + 2) / (2 * (1 - d(r2)) + a));
      const float c = f(d(a) - d(eps) * a + 1);
      // The test is negated so that equality and a NaN both reject.
      if (!(0.5 * (d(c) * c + 1 / d(eps)) > r3))
        continue;
    } else {
      eps = f((2 / d(a)) * r2 + 1);
      if (!(4 * (1 / d(eps) - 1 / (d(eps) * eps)) > r3))
        continue;
    }
    float cosK = f(1 - (d(eps) - 1) * (511.0 / e));
    if (cosK == 0.0f) {
      theta = f(d(Pi) * 0.5);
    } else {
      if (cosK > 1.0f)
        cosK = 1.0f;
      // atan lies in (-pi/2, pi/2); a negative angle, which comes from cosK < 0, is moved into
      // (pi/2, pi).
      theta = f(std::atan(std::sqrt(1 - d(cosK) * cosK) / cosK));
      if (theta < 0.0f)
        theta = f(d(Pi) + theta);
    }
    // From xq = 10 up, the scattering-function test is skipped and draws nothing; below that, the
    // search needs some x[i] above xq.
    const float xq = f(std::sin(d(theta) * 0.5) * e / Hc);
    if (xq < 10.0f) {
      int i = 2;
      while (!(t.x[i] > xq))
        ++i;
      const float s = f((d(t.scatterFunction[i]) - t.scatterFunction[i - 1]) /
                            (d(t.x[i]) - t.x[i - 1]) * (d(xq) - t.x[i - 1]) +
                        t.scatterFunction[i - 1]);
      // Equality accepts here, unlike the Kahn tests.
      const float r = g.next();
      if (!(d(s) / t.scatterMax >= r))
        continue;
    }
    break;
  }
  // The energy lost, times the weight, is deposited where the photon is, before newDirection draws
  // its one number.
  const float ePrime = f(d(e) / (1 + (d(e) / 511.0) * (1 - std::cos(d(theta)))));
  const float sinT = f(std::sin(d(theta)));
  const float cosT = f(std::cos(d(theta)));
  depositInSlice(tallies, p.kind, p.x, p.y, p.z, f((d(e) - ePrime) * p.weight));
  newDirection(g, p, cosT, sinT);
  p.energy = ePrime;
}

// Inverts the cumulative form-factor table: r1 scaled by cumulativeTop is located and x is
// interpolated linearly. A q = x Hc/e above 1 is redrawn, and c = 1 - 2q² passes only if 2 r2 ≤ 1
// + c². The energy is kept and nothing is deposited.
template <class Generator>
inline void coherent(const ScatterTable& t, Generator& g, PhotonState& p) {
  const float e = p.energy;
  float cosT;
  for (;;) {
    const float r1 = g.next();
    const float r = f(d(r1) * t.cumulativeTop);
    int i = 2;
    while (!(t.cumulative[i] > r))
      ++i;
    const float xs = f((d(t.x[i]) - t.x[i - 1]) * (d(r) - t.cumulative[i - 1]) /
                           (d(t.cumulative[i]) - t.cumulative[i - 1]) +
                       t.x[i - 1]);
    const float q = f(d(xs) * Hc / e);
    if (q > 1.0f)
      continue;
    const float c = f(1 - 2 * d(q) * q);
    const float r2 = g.next();
    if (2 * d(r2) > 1 + d(c) * c)
      continue;
    cosT = c;
    if (cosT > 1.0f)
      cosT = 1.0f;
    break;
  }
  const float sinT = f(std::sqrt(1 - d(cosT) * cosT));
  newDirection(g, p, cosT, sinT);
}

// Each try draws two numbers and aims u and v uniformly in angle across the aperture a. Both are
// projected to the entrance face, ffd - thickness from the focus, and shifted by 20 into the 0 to
// 40 grid; a point outside that range redraws both. Points with x ≥ 20 carry the lead
// transmission.
template <class Generator>
inline void runHistory(const InputData& in, Tallies& tallies, Generator& g, float e0, int ib) {
  const RunParameters& rp = in.parameters;
  const MaterialTable& m = in.material;
  const float a = f(2 * std::atan(d(rp.fieldSize) * 0.5 / rp.ffd));
  const float ffd = rp.ffd, thickness = rp.phantomThickness;
  PhotonState p;
  p.energy = e0;
  float u, v;
  for (;;) {
    const float r1 = g.next(), r2 = g.next();
    u = f(std::tan((d(r1) - 0.5) * a) * ffd);
    p.x = f((d(ffd) - thickness) * u / ffd + 20.0f);
    if (!(p.x > 0.0f) || !(p.x < 40.0f))
      continue;
    p.weight = p.x < 20.0f ? 1.0f : f(std::exp(-(d(in.lead.lead[ib]) * rp.leadThickness * 0.1)));
    v = f(std::tan((d(r2) - 0.5) * a) * ffd);
    p.y = f((d(ffd) - thickness) * v / ffd + 20.0f);
    if (!(p.y > 0.0f) || !(p.y < 40.0f))
      continue;
    break;
  }
  p.z = 0.0f;
  const float rho2 = f(d(u) * u + d(v) * v);
  if (rho2 == 0.0f)
    return;
  p.cosTheta = f(ffd / std::sqrt(d(ffd) * ffd + rho2));
  p.sinTheta = f(std::sqrt(d(rho2)) / std::sqrt(d(ffd) * ffd + rho2));
  p.cosPhi = f(u / std::sqrt(d(rho2)));
  p.sinPhi = f(v / std::sqrt(d(rho2)));
  p.kind = PhotonKind::Primary;
  for (;;) {
    if (p.energy < 5.0f) {
      depositInSlice(tallies, p.kind, p.x, p.y, p.z, f(d(p.energy) * p.weight));
      return;
    }
    int i = 2;
    while (!(m.energy[i] > p.energy))
      ++i;
    const float fr = f((std::log(d(p.energy)) - std::log(d(m.energy[i - 1]))) /
                       (std::log(d(m.energy[i])) - std::log(d(m.energy[i - 1]))));
    const auto mu = [&](const auto& c) {
      return f(std::exp((std::log(d(c[i])) - std::log(d(c[i - 1]))) * fr + std::log(d(c[i - 1]))));
    };
    const float muCoh = mu(m.coherent), muInc = mu(m.incoherent), muPe = mu(m.photoelectric);
    const float muTot = f(d(muPe) + muInc + muCoh);
    const float pPe = f(muPe / d(muTot));
    const float pPeCoh = f((d(muPe) + muCoh) / muTot);
    float r1, r2;
    // r1 = 0 would give an infinite step through log, so both numbers are redrawn.
    do {
      r1 = g.next();
      r2 = g.next();
    } while (!(r1 > 0.0f));
    const float s = f(-(std::log(d(r1))) / (d(muTot) * m.density));
    const float xn = f(d(p.cosPhi) * p.sinTheta * s + p.x);
    const float yn = f(d(p.sinPhi) * p.sinTheta * s + p.y);
    const float zn = f(d(p.cosTheta) * s + p.z);
    if (xn == p.x || yn == p.y || zn == p.z)
      return;
    if (xn <= 0.0f || xn >= 40.0f || yn <= 0.0f || yn >= 40.0f || zn <= 0.0f)
      return;
    // Crossing the exit face scores on the film where the straight path meets z = thickness.
    if (zn >= thickness) {
      float xf = p.x, yf = p.y;
      if (p.cosTheta != 1.0f) {
        const float dist = f((d(thickness) - p.z) / p.cosTheta);
        xf = f(d(dist) * p.cosPhi * p.sinTheta + p.x);
        yf = f(d(dist) * p.sinPhi * p.sinTheta + p.y);
      }
      scoreFilm(tallies, xf, yf, f(d(p.energy) * p.weight));
      return;
    }
    p.x = xn;
    p.y = yn;
    p.z = zn;
    // r2, drawn together with the step, picks the interaction against the cumulative shares pPe
    // and pPeCoh.
    if (r2 < pPe) {
      depositInSlice(tallies, p.kind, p.x, p.y, p.z, f(d(p.energy) * p.weight));
      return;
    }
    if (r2 < pPeCoh) {
      coherent(in.scatter, g, p);
    } else {
      incoherent(in.scatter, tallies, g, p);
    }
    // Later deposits go to the scattered tallies.
    p.kind = PhotonKind::Scattered;
  }
}

}  // namespace phantomrun::reference
