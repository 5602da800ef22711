// One photon history of a study: from the point source into the collimated field, through the
// surroundings (a material or vacuum), the slab and the air gap, to absorption, escape or the
// receptor plane. The scatterings are those of the described run (scattering.h), with the
// scattering functions of the medium the photon is in; only the bookkeeping differs:
//  - positions in double precision, the slab a box of any size, the surroundings a medium of
//    their own (energy deposited there is not scored);
//  - the lead sheet a weight, exp(-mu t) of the lead material at the photon's energy, for photons
//    whose line from the source crosses the slab's entrance face under the sheet (the half x >= 0
//    or the whole face); the sheet itself neither scatters nor absorbs locally;
//  - every photon that reaches the receptor plane is scored there, whether it left the slab at
//    its exit face or at a side, and ends there;
//  - a photon leaving the world (behind the source plane, or laterally beyond WorldMargin cm
//    outside the widest of slab, field and receptor) ends unscored.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "photon_state.h"
#include "physics_constants.h"
#include "scattering.h"
#include "study.h"
#include "study_inputs.h"
#include "study_tallies.h"

namespace phantomrun::study {

// How far the surroundings reach beyond the widest of slab, field and receptor, in cm.
constexpr double WorldMargin = 50.0;

// A medium's interaction data: the log-log interpolation of its three coefficients, in double.
struct MediumData {
  double density = 0.0;
  std::vector<double> energy, lnEnergy, lnCoherent, lnIncoherent, lnPhotoelectric;
  std::unique_ptr<ScatterData> scatter;  // none for the lead sheet
};

void fillMediumData(MediumData& data, const Medium& medium);

struct Interaction {
  double energy = -1.0;  // the energy these values belong to
  double mu = 0.0;       // total linear attenuation coefficient, 1/cm
  double pPe = 0.0, pPeCoh = 0.0;
};

inline Interaction interactionAt(const MediumData& m, double e) {
  const auto rows = static_cast<std::ptrdiff_t>(m.energy.size());
  // The first row above e; the loaders made sure the table encloses every tracked energy.
  std::ptrdiff_t i = std::upper_bound(m.energy.begin() + 1, m.energy.end(), e) - m.energy.begin();
  i = std::min(i, rows - 1);
  const double f = (std::log(e) - m.lnEnergy[i - 1]) / (m.lnEnergy[i] - m.lnEnergy[i - 1]);
  const auto at = [&](const std::vector<double>& ln) {
    return std::exp((ln[i] - ln[i - 1]) * f + ln[i - 1]);
  };
  const double coh = at(m.lnCoherent), inc = at(m.lnIncoherent), pe = at(m.lnPhotoelectric);
  const double total = pe + inc + coh;
  return {e, total * m.density, pe / total, (pe + coh) / total};
}

// Everything a study's history reads, built once before the first photon.
struct StudyTables {
  Study study;
  MediumData slab;
  MediumData surroundings;  // empty (no rows) for vacuum
  bool hasSurroundings = false;
  double leadMu = 0.0;  // unused when there is no sheet
  MediumData lead;
  double zIn = 0.0, zOut = 0.0, sid = 0.0;
  double halfWidth = 0.0, halfLength = 0.0;
  double worldHalf = 0.0;
  double angleX = 0.0, angleY = 0.0;  // full angles of the described directions, radians
  double cosMax = 1.0;                // isotropic: the cone around the axis that holds the field
  ReceptorGrid grid;
  RegionShapes shapes;
  // The detector layer, when the receptor has one, and the Klein-Nishina energy-transfer
  // fraction of incoherent scattering at KnStep keV steps from 0.
  MediumData layer;
  bool hasLayer = false;
  std::vector<double> transferFraction;
};

constexpr double KnStep = 0.25;  // keV

// The mean fraction of a photon's energy given to the electron in free-electron (Klein-Nishina)
// scattering, sigma_tr / sigma, by Simpson's rule over the cosine of the angle.
double kleinNishinaTransferFraction(double energy);

std::unique_ptr<StudyTables> makeStudyTables(const Study& study, const Medium& slab,
                                             const Medium* surroundings, const Medium* lead,
                                             const Medium* layer);

// The lead weight of a photon of energy e whose line from the source meets the entrance face
// at x.
inline double leadWeight(const StudyTables& t, double e, double xAtEntrance) {
  const Study& s = t.study;
  if (s.leadCover == LeadCover::None || s.leadThickness == 0.0)
    return 1.0;
  if (s.leadCover == LeadCover::Half && !(xAtEntrance >= 0.0))
    return 1.0;
  return std::exp(-interactionAt(t.lead, e).mu * s.leadThickness * 0.1);
}

// A direction as the transport keeps it, from a vector (u, v, w) of length `norm`.
inline void setDirection(PhotonState& p, double u, double v, double w) {
  const double norm = std::sqrt(u * u + v * v + w * w);
  const double rho = std::sqrt(u * u + v * v);
  p.cosTheta = static_cast<float>(w / norm);
  p.sinTheta = static_cast<float>(rho / norm);
  p.cosPhi = rho > 0.0 ? static_cast<float>(u / rho) : 1.0f;
  p.sinPhi = rho > 0.0 ? static_cast<float>(v / rho) : 0.0f;
}

// The photon's first direction, toward a point of the field at the receptor.
template <class Uniforms>
void sourceDirection(const StudyTables& t, Uniforms& uniforms, PhotonState& p) {
  const Study& s = t.study;
  if (s.directions == Directions::Described) {
    // The angle across x and across y each uniform within the field, as the described run.
    const double r1 = uniforms.next(), r2 = uniforms.next();
    const double u = std::tan((r1 - 0.5) * t.angleX) * t.sid;
    const double v = std::tan((r2 - 0.5) * t.angleY) * t.sid;
    setDirection(p, u, v, t.sid);
    return;
  }
  // Isotropic: uniform in solid angle within the cone that holds the field, kept when it points
  // into the rectangle.
  for (;;) {
    const double r1 = uniforms.next(), r2 = uniforms.next();
    const double cosT = 1.0 - r1 * (1.0 - t.cosMax);
    const double sinT = std::sqrt(std::max(0.0, 1.0 - cosT * cosT));
    const double phi = 2.0 * M_PI * r2;
    const double reach = t.sid / cosT * sinT;
    const double x = reach * std::cos(phi), y = reach * std::sin(phi);
    if (std::abs(x - s.fieldOffsetX) <= s.fieldWidth / 2 &&
        std::abs(y - s.fieldOffsetY) <= s.fieldHeight / 2) {
      setDirection(p, x, y, t.sid);
      return;
    }
  }
}

// Distance along (u, v, w) from (x, y, z) to where the photon leaves the slab, from inside.
inline double slabExitDistance(const StudyTables& t, double x, double y, double z, double u,
                               double v, double w) {
  double d = std::numeric_limits<double>::infinity();
  if (u > 0)
    d = std::min(d, (t.halfWidth - x) / u);
  else if (u < 0)
    d = std::min(d, (-t.halfWidth - x) / u);
  if (v > 0)
    d = std::min(d, (t.halfLength - y) / v);
  else if (v < 0)
    d = std::min(d, (-t.halfLength - y) / v);
  if (w > 0)
    d = std::min(d, (t.zOut - z) / w);
  else if (w < 0)
    d = std::min(d, (t.zIn - z) / w);
  return std::max(d, 0.0);
}

// Distance to where the photon enters the slab from outside, or infinity when its line misses.
inline double slabEntryDistance(const StudyTables& t, double x, double y, double z, double u,
                                double v, double w) {
  double near = -std::numeric_limits<double>::infinity();
  double far = std::numeric_limits<double>::infinity();
  const auto axis = [&](double p, double d, double low, double high) {
    if (d == 0.0) {
      if (!(p > low && p < high))
        far = -1.0;  // parallel and outside: no entry
      return;
    }
    double a = (low - p) / d, b = (high - p) / d;
    if (a > b)
      std::swap(a, b);
    near = std::max(near, a);
    far = std::min(far, b);
  };
  axis(x, u, -t.halfWidth, t.halfWidth);
  axis(y, v, -t.halfLength, t.halfLength);
  axis(z, w, t.zIn, t.zOut);
  // A photon just leaving through a face sees the slab behind it (far at about 0).
  constexpr double Touch = 1e-9;
  if (far > near && far > Touch && near >= 0.0)
    return near;
  return std::numeric_limits<double>::infinity();
}

// Distance to the end of the world: the receptor plane (ahead), the source plane (behind) or the
// lateral edge; `receptor` tells whether the receptor plane is the nearest.
inline double worldExitDistance(const StudyTables& t, double x, double y, double z, double u,
                                double v, double w, bool& receptor) {
  double d = std::numeric_limits<double>::infinity();
  receptor = false;
  if (w > 0) {
    d = (t.sid - z) / w;
    receptor = true;
  } else if (w < 0) {
    d = -z / w;
  }
  const auto lateral = [&](double p, double dir) {
    if (dir == 0)
      return;
    const double e = ((dir > 0 ? t.worldHalf : -t.worldHalf) - p) / dir;
    if (e < d) {
      d = e;
      receptor = false;
    }
  };
  lateral(x, u);
  lateral(y, v);
  return std::max(d, 0.0);
}

// Incoherent scattering as scattering.h samples it, the electron's energy given to `deposit`.
template <class Uniforms>
double incoherentEnergy(const ScatterData& data, Uniforms& uniforms, PhotonState& p) {
  const double e = p.energy;
  const float a = static_cast<float>(ElectronRestEnergy / e);
  const float b = static_cast<float>((a + 2.0) / (9.0 * a + 2.0));
  const KahnConstants kahn = kahnConstants(a);
  ComptonAngle angle;
  do {
    angle = comptonAngle(sampleKahn(kahn, b, uniforms), e);
  } while (!scatteringFunctionAccepts(data, angle, e, uniforms));
  const ComptonOutcome out = comptonOutcome(angle, e);
  newDirection(data, uniforms, p, out.cosTheta, out.sinTheta);
  p.energy = out.energy;
  return e - out.energy;
}

// What the receptor scores for a photon of energy e crossing its plane with direction cosine
// cosTheta, per unit weight: the energy (no layer), or with a layer of thickness t the
// probability of interacting in it over the oblique path t / cosTheta (photoelectric absorption
// and incoherent scattering; coherent scattering is taken as passing through), for counts, and
// that probability times the energy absorbed at the first interaction for absorbed energy: all
// of it for photoelectric absorption (fluorescence escape neglected), the electron's mean
// share for incoherent scattering (the scattered photon taken as leaving the layer).
inline double receptorAmount(const StudyTables& t, double e, double cosTheta) {
  const Study& s = t.study;
  if (!t.hasLayer)
    return s.quantity == ReceptorQuantity::Counts ? 1.0 : e;
  const Interaction mu = interactionAt(t.layer, e);
  const double pInc = 1.0 - mu.pPeCoh;
  const double interacting = mu.pPe + pInc;
  const double path = s.layerThickness * 0.1 / std::max(std::abs(cosTheta), 1e-6);
  const double probability = 1.0 - std::exp(-mu.mu * interacting * path);
  if (s.quantity == ReceptorQuantity::Counts)
    return probability;
  const auto k = static_cast<std::size_t>(e / KnStep);
  const double f = t.transferFraction[std::min(k, t.transferFraction.size() - 1)];
  return e * probability * (mu.pPe + pInc * f) / interacting;
}

// One history of energy e (keV) with its lead weight from the source line.
template <class Uniforms>
void runStudyHistory(const StudyTables& t, StudyTallies& tallies, Uniforms& uniforms, double e) {
  PhotonState p;
  p.energy = static_cast<float>(e);
  sourceDirection(t, uniforms, p);
  p.kind = PhotonKind::Primary;
  // Where the line from the source meets the slab's entrance face.
  const double xAtEntrance = p.sinTheta * p.cosPhi / p.cosTheta * t.zIn;
  p.weight = static_cast<float>(leadWeight(t, e, xAtEntrance));
  double x = 0.0, y = 0.0, z = 0.0;
  bool inSlab = false;
  for (;;) {
    const double weight = p.weight;
    if (p.energy < LowEnergyCutOff) {
      if (inSlab)
        tallies.depositInSlab(p.kind, x, y, z, static_cast<double>(p.energy) * weight);
      return;
    }
    const double u = static_cast<double>(p.sinTheta) * p.cosPhi;
    const double v = static_cast<double>(p.sinTheta) * p.sinPhi;
    const double w = p.cosTheta;
    const MediumData* medium = inSlab ? &t.slab : (t.hasSurroundings ? &t.surroundings : nullptr);
    double boundary;
    bool receptor = false, entersSlab = false;
    if (inSlab) {
      boundary = slabExitDistance(t, x, y, z, u, v, w);
    } else {
      boundary = worldExitDistance(t, x, y, z, u, v, w, receptor);
      const double entry = slabEntryDistance(t, x, y, z, u, v, w);
      if (entry < boundary) {
        boundary = entry;
        entersSlab = true;
        receptor = false;
      }
    }
    double step = std::numeric_limits<double>::infinity();
    float r2 = 0.0f;
    Interaction mu;
    if (medium != nullptr) {
      mu = interactionAt(*medium, p.energy);
      float r1;
      do {
        r1 = uniforms.next();
        r2 = uniforms.next();
      } while (!(r1 > 0.0f));
      step = -std::log(static_cast<double>(r1)) / mu.mu;
    }
    if (step >= boundary) {
      x += u * boundary;
      y += v * boundary;
      z += w * boundary;
      if (inSlab) {
        inSlab = false;
      } else if (entersSlab) {
        inSlab = true;
      } else {
        if (receptor)
          tallies.scoreReceptor(p.kind, x, y, receptorAmount(t, p.energy, w) * weight);
        return;
      }
      continue;
    }
    x += u * step;
    y += v * step;
    z += w * step;
    if (r2 < mu.pPe) {
      if (inSlab)
        tallies.depositInSlab(p.kind, x, y, z, static_cast<double>(p.energy) * weight);
      return;
    }
    if (r2 < mu.pPeCoh) {
      coherentScattering(*medium->scatter, uniforms, p);
    } else {
      const double given = incoherentEnergy(*medium->scatter, uniforms, p);
      if (inSlab)
        tallies.depositInSlab(p.kind, x, y, z, given * weight);
    }
    p.kind = PhotonKind::Scattered;
  }
}

}  // namespace phantomrun::study
