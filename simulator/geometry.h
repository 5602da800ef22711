// The irradiation geometry: a point focus above the centre of a 40 cm x 40 cm water slab, the
// film plane under it, and a lead sheet over the half of the field with x >= 20 cm at entry.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>

#include "input_data.h"
#include "uniform_functions.h"
#include "uniform_generator.h"

namespace phantomrun {

constexpr float PhantomWidth = 40.0f;               // the slab spans 0..40 cm in x and in y
constexpr float FieldCentre = PhantomWidth * 0.5f;  // xc = yc = 20 cm, under the focus
constexpr double CmPerMm = 0.1;                     // the lead thickness is given in mm

struct Geometry {
  float thickness = 0.0f;       // T: water depth, cm; the film plane lies at z = T
  float ffd = 0.0f;             // focus-to-film distance, cm
  float beamAngle = 0.0f;       // full angle of the field seen from the focus, radians
  float leadThickness = 0.0f;   // mm
  double focusToSurface = 0.0;  // FFD - T, the focus height above the top surface
};

Geometry setUpGeometry(const RunParameters& parameters);

// Entry of a photon on the top surface as a function of one uniform R: the offset at the film
// plane u = tan((R - 0.5) a) FFD and the entry coordinate (FFD - T) u / FFD + 20. The same rule
// serves x (from R1) and y (from R2).
inline double entryOffset(const Geometry& g, float r) {
  return std::tan((static_cast<double>(r) - 0.5) * g.beamAngle) * g.ffd;
}
inline float entryCoordinateOf(const Geometry& g, float offset) {
  return static_cast<float>(g.focusToSurface * offset / g.ffd + FieldCentre);
}
inline void entryCoordinate(const Geometry& g, float r, float& offset, float& coordinate) {
  offset = static_cast<float>(entryOffset(g, r));
  coordinate = entryCoordinateOf(g, offset);
}

// Weight of a photon entering under the lead sheet: exp(-mu_Pb(bin) t).
float leadWeight(const Geometry& g, const LeadTable& lead, int32_t ib);

// Everything about the source that depends only on a drawn uniform or on the bin, computed once
// with exactly the operations of the per-photon formulas.
struct SourceTables {
  // Offset u (or v) and entry coordinate x (or y) for each generator entry, side by side.
  std::array<std::array<float, 2>, GeneratorModulus> entry{};
  std::array<float, SpectrumBins + 2> leadWeight{};  // per bin, for entries with x >= 20
  FineEntryTable fineEntry;  // the offset of the seeded generator's uniforms
};

void fillSourceTables(SourceTables& tables, const Geometry& g, const LeadTable& lead);

}  // namespace phantomrun
