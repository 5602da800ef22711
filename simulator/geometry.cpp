#include "geometry.h"

#include <cmath>

namespace phantomrun {

Geometry setUpGeometry(const RunParameters& p) {
  Geometry g;
  g.thickness = p.phantomThickness;
  g.ffd = p.ffd;
  g.leadThickness = p.leadThickness;
  // Half the field size seen from the focus at the film plane, doubled.
  g.beamAngle = static_cast<float>(2.0 * std::atan(static_cast<double>(p.fieldSize) * 0.5 / p.ffd));
  g.focusToSurface = static_cast<double>(p.ffd) - p.phantomThickness;
  return g;
}

float leadWeight(const Geometry& g, const LeadTable& lead, int32_t ib) {
  return static_cast<float>(
      std::exp(-(static_cast<double>(lead.lead[ib]) * g.leadThickness * CmPerMm)));
}

void fillSourceTables(SourceTables& tables, const Geometry& g, const LeadTable& lead) {
  for (int32_t k = 0; k < GeneratorModulus; ++k) {
    entryCoordinate(g, uniformOfEntry(k), tables.entry[k][0], tables.entry[k][1]);
  }
  tables.fineEntry = makeFineEntryTable(g.beamAngle, g.ffd);
  tables.leadWeight[0] = 1.0f;
  for (int32_t ib = 1; ib <= SpectrumBins; ++ib) {
    tables.leadWeight[ib] = leadWeight(g, lead, ib);
  }
  // Bin 301 (one past the table) has no photons; it never needs a weight.
  tables.leadWeight[SpectrumBins + 1] = 1.0f;
}

}  // namespace phantomrun
