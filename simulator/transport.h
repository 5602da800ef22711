// One photon history: the photon enters the top surface of the water slab as seen from the
// focus, carries the lead weight if it enters under the sheet, and is stepped through the water
// by sampled free paths until it is absorbed, leaves the slab or reaches the film plane.
//
// runHistory takes its uniform numbers from a template parameter (UniformGenerator in the run,
// a scripted sequence in tests) and draws them in a fixed order: two per entry attempt, two per
// free-path attempt, and what the scatterings draw.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>

#include "common/energy_grid.h"
#include "geometry.h"
#include "input_data.h"
#include "photon_state.h"
#include "physics_constants.h"
#include "scattering.h"
#include "tallies.h"
#include "uniform_generator.h"

namespace phantomrun {

// The phantom material with the natural logarithms of its energies and coefficients, taken once
// instead of at every interpolation, and -ln R for every generator entry.
struct AttenuationData {
  float density = 0.0f;
  int32_t rowCount = 0;
  std::array<float, MaxMaterialRows + 1> energy{};
  std::array<double, MaxMaterialRows + 1> lnEnergy{};
  std::array<double, MaxMaterialRows + 1> lnCoherent{};
  std::array<double, MaxMaterialRows + 1> lnIncoherent{};
  std::array<double, MaxMaterialRows + 1> lnPhotoelectric{};
  std::array<double, GeneratorModulus> negLogUniform{};  // -ln R of each entry's uniform R
  BracketCache<1280> brackets;  // energies up to 160 keV in cells of 1/8 keV
};

void fillAttenuationData(AttenuationData& data, const MaterialTable& material);

// The interaction data at one photon energy.
struct Attenuation {
  float energy = -1.0f;       // the energy these values belong to; -1 matches none
  float pPe = 0.0f;           // photoelectric share of the total coefficient
  float pPeCoh = 0.0f;        // photoelectric plus coherent share
  double muTotDensity = 0.0;  // total mass coefficient times density, 1/cm
};

// Log-log interpolation of the three coefficients in the material table.
inline Attenuation attenuationAt(const AttenuationData& m, float energy) {
  // Smallest i >= 2 with energy[i] > E; the energies never decrease.
  const int32_t i = m.brackets.upper(m.energy.data(), m.rowCount, energy);
  const float f = static_cast<float>((std::log(static_cast<double>(energy)) - m.lnEnergy[i - 1]) /
                                     (m.lnEnergy[i] - m.lnEnergy[i - 1]));
  const auto interpolate = [&](const std::array<double, MaxMaterialRows + 1>& ln) {
    return static_cast<float>(std::exp((ln[i] - ln[i - 1]) * f + ln[i - 1]));
  };
  const float muCoh = interpolate(m.lnCoherent);
  const float muInc = interpolate(m.lnIncoherent);
  const float muPe = interpolate(m.lnPhotoelectric);
  const float muTot = static_cast<float>(static_cast<double>(muPe) + muInc + muCoh);
  Attenuation a;
  a.energy = energy;
  a.pPe = static_cast<float>(muPe / static_cast<double>(muTot));
  a.pPeCoh = static_cast<float>((static_cast<double>(muPe) + muCoh) / muTot);
  a.muTotDensity = static_cast<double>(muTot) * m.density;
  return a;
}

// The interaction data of the last primary energy (the bin energy, the same for every
// unscattered photon of a bin) and of the last scattered photon's energy.
struct AttenuationCache {
  Attenuation primary;
  Attenuation scattered;
};

// The values depend on the energy alone, so either slot serves when it holds the energy: after a
// coherent scattering, which keeps the energy, a primary photon's values serve the scattered one.
inline const Attenuation& cachedAttenuation(const AttenuationData& m, AttenuationCache& cache,
                                            float energy, PhotonKind kind) {
  if (cache.primary.energy == energy)
    return cache.primary;
  Attenuation& slot = kind == PhotonKind::Primary ? cache.primary : cache.scattered;
  if (slot.energy != energy)
    slot = attenuationAt(m, energy);
  return slot;
}

// Everything a history reads, built once before the first photon.
struct TransportTables {
  Geometry geometry;
  SourceTables source;
  AttenuationData attenuation;
  ScatterData scatter;
};

std::unique_ptr<TransportTables> makeTransportTables(const InputData& input);

// What a history writes: the tallies and the interpolation cache.
struct TransportState {
  Tallies tallies;
  AttenuationCache cache;
};

// -ln R, from the table when R came from the generator.
inline double negLog(const AttenuationData& m, Draw r) {
  return r.entry >= 0 ? m.negLogUniform[r.entry] : -std::log(static_cast<double>(r.value));
}

// The free path -ln R / (muTot density).
inline float freePath(const AttenuationData& m, Draw r, double muTotDensity) {
  return static_cast<float>(negLog(m, r) / muTotDensity);
}
// The same for a seeded uniform, from the exact shortcut of -ln R.
inline float freePath(const AttenuationData&, FineDraw r, double muTotDensity) {
  return freePathOfFine(r.fine, r.value, muTotDensity);
}

inline void entryFromTable(const TransportTables& t, Draw r, float& offset, float& coordinate) {
  if (r.entry >= 0) {
    offset = t.source.entry[r.entry][0];
    coordinate = t.source.entry[r.entry][1];
  } else {
    entryCoordinate(t.geometry, r.value, offset, coordinate);
  }
}
// The same for a seeded uniform, from the exact shortcut of the tangent.
inline void entryFromTable(const TransportTables& t, FineDraw r, float& offset, float& coordinate) {
  offset = entryOffsetOfFine(t.source.fineEntry, r.fine,
                             [&] { return entryOffset(t.geometry, r.value); });
  coordinate = entryCoordinateOf(t.geometry, offset);
}

// Energy times weight at the point where the photon crosses the film plane z = T, moving from
// its position along its current direction.
inline void crossFilm(const Geometry& g, Tallies& tallies, const PhotonState& p) {
  float xf = p.x, yf = p.y;
  if (p.cosTheta != 1.0f) {
    const float d = static_cast<float>((static_cast<double>(g.thickness) - p.z) / p.cosTheta);
    xf = static_cast<float>(static_cast<double>(d) * p.cosPhi * p.sinTheta + p.x);
    yf = static_cast<float>(static_cast<double>(d) * p.sinPhi * p.sinTheta + p.y);
  }
  scoreFilm(tallies, p.kind, xf, yf, static_cast<float>(static_cast<double>(p.energy) * p.weight));
}

// One photon of bin ib with energy binEnergy (keV).
template <class Uniforms>
void runHistory(const TransportTables& t, TransportState& state, Uniforms& uniforms,
                float binEnergy, int32_t ib) {
  const Geometry& g = t.geometry;
  PhotonState p;
  p.energy = binEnergy;
  float u, v;
  for (;;) {
    const auto r1 = draw(uniforms);
    const auto r2 = draw(uniforms);
    entryFromTable(t, r1, u, p.x);
    if (!(p.x > 0.0f) || !(p.x < PhantomWidth))
      continue;
    // The lead sheet covers x >= 20 cm; a photon entering exactly at 20 is weighted.
    // Chosen without a branch: half the photons enter on either side.
    const float leadWeight = t.source.leadWeight[ib];
    p.weight = p.x < FieldCentre ? 1.0f : leadWeight;
    entryFromTable(t, r2, v, p.y);
    if (!(p.y > 0.0f) || !(p.y < PhantomWidth))
      continue;
    break;
  }
  p.z = 0.0f;
  const float rho2 = static_cast<float>(static_cast<double>(u) * u + static_cast<double>(v) * v);
  if (rho2 == 0.0f)
    return;  // straight down the central axis: no direction in x-y
  const double ffd = g.ffd;
  const double focusToEntry = std::sqrt(ffd * ffd + rho2);
  const double rho = std::sqrt(static_cast<double>(rho2));
  p.cosTheta = static_cast<float>(ffd / focusToEntry);
  p.sinTheta = static_cast<float>(rho / focusToEntry);
  p.cosPhi = static_cast<float>(u / rho);
  p.sinPhi = static_cast<float>(v / rho);
  p.kind = PhotonKind::Primary;

  for (;;) {
    const double weight = p.weight;
    if (p.energy < LowEnergyCutOff) {
      depositInSlice(state.tallies, p.kind, p.x, p.y, p.z,
                     static_cast<float>(static_cast<double>(p.energy) * weight));
      return;
    }
    const Attenuation& mu = cachedAttenuation(t.attenuation, state.cache, p.energy, p.kind);
    decltype(draw(uniforms)) r1;
    float r2;
    do {
      r1 = draw(uniforms);
      r2 = uniforms.next();
    } while (!(r1.value > 0.0f));
    const float s = freePath(t.attenuation, r1, mu.muTotDensity);
    const float xn = static_cast<float>(static_cast<double>(p.cosPhi) * p.sinTheta * s + p.x);
    const float yn = static_cast<float>(static_cast<double>(p.sinPhi) * p.sinTheta * s + p.y);
    const float zn = static_cast<float>(static_cast<double>(p.cosTheta) * s + p.z);
    // A step that moves no coordinate would repeat for ever.
    if (xn == p.x || yn == p.y || zn == p.z)
      return;
    if (xn <= 0.0f || xn >= PhantomWidth || yn <= 0.0f || yn >= PhantomWidth || zn <= 0.0f) {
      return;  // left the slab
    }
    if (zn >= g.thickness) {
      crossFilm(g, state.tallies, p);
      return;
    }
    p.x = xn;
    p.y = yn;
    p.z = zn;
    if (r2 < mu.pPe) {
      depositInSlice(state.tallies, p.kind, p.x, p.y, p.z,
                     static_cast<float>(static_cast<double>(p.energy) * weight));
      return;
    }
    if (r2 < mu.pPeCoh) {
      coherentScattering(t.scatter, uniforms, p);
    } else {
      incoherentScattering(t.scatter, state.tallies, uniforms, p);
    }
    p.kind = PhotonKind::Scattered;
  }
}

// The energy of bin ib on the shared grid, 0.5 ib keV.
inline float binEnergyOf(int32_t ib) {
  return static_cast<float>(common::BinEnergyKeV(ib));
}

// The histories of one spectrum bin.
template <class Uniforms>
void runBin(const TransportTables& t, TransportState& state, Uniforms& uniforms, int32_t ib,
            int32_t count) {
  const float binEnergy = binEnergyOf(ib);
  for (int32_t n = 0; n < count; ++n) {
    runHistory(t, state, uniforms, binEnergy, ib);
  }
}

}  // namespace phantomrun
