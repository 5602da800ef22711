/*
 * Checks a study before any simulation work is done and flattens it into the key list recorded for
 * the companion file. checkStudy tests the geometry in a fixed order and returns only the first
 * problem it finds, keyed by the study-file key to blame. describeProblem then puts the place that
 * key was set in front of it, taken from the study's origins map. resolvedParameters lists the
 * keys as the run resolved them, and isDescribedGeometry compares a study exactly, with ==,
 * against the described run's layout.
 */
#include "study.h"

#include <cmath>
#include <set>
#include <sstream>

namespace phantomrun::study {

namespace {

// Default stream formatting keeps six significant digits, so 0.2 prints as "0.2" and 1e7 as
// "1e+07".
std::string number(double value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

// The comparisons are strict, so intervals that only touch do not overlap: [0,10] and [10,20] give
// 10 < 10, which is false.
bool overlaps(Interval a, Interval b) {
  return a.low < b.high && b.low < a.high;
}

// The bounds are inclusive, so a box may reach the outer edge, such as a VOI ending exactly at the
// slab's thickness.
bool inside(Interval inner, Interval outer) {
  return inner.low >= outer.low && inner.high <= outer.high;
}

// centred(2, 30) gives {-13, 17}.
Interval centred(double centre, double width) {
  return {centre - width / 2, centre + width / 2};
}

std::string interval(Interval i) {
  return number(i.low) + " to " + number(i.high) + " cm";
}

}  // namespace

std::optional<StudyProblem> checkStudy(const Study& s) {
  const auto problem = [](const std::string& key, const std::string& text) {
    return std::optional<StudyProblem>(StudyProblem{key, text});
  };
  // The slab lies between the source and the receptor.
  if (!(s.slabEntrance() > 0.0)) {
    // slabEntrance is sourceToReceptor - airGap - thickness. The defaults give 100 - 0 - 10 = 90
    // and pass, while a 5 cm distance with a 10 cm slab gives -5. Writing the test as !(x > 0)
    // also rejects NaN.
    return problem(
        "source.source_to_receptor_cm",
        "the source (" + number(s.sourceToReceptor) +
            " cm from the receptor) must lie before the slab's entrance face, which is " +
            number(s.thickness + s.airGap) +
            " cm from the receptor (slab.thickness_cm + slab.air_gap_cm)");
  }
  // The field at the receptor, and as the source sees it at the slab's entrance face.
  const Interval fieldX = centred(s.fieldOffsetX, s.fieldWidth);
  const Interval fieldY = centred(s.fieldOffsetY, s.fieldHeight);
  // The field is given at the receptor, and the source sits at the origin, so similar triangles
  // scale it to the entrance face. With the defaults this is 90/100 = 0.9, and a 30 cm field spans
  // -13.5 to 13.5 cm there.
  const double toEntrance = s.slabEntrance() / s.sourceToReceptor;
  const Interval slabX = centred(0.0, s.slabWidth), slabY = centred(0.0, s.slabLength);
  const Interval entranceX{fieldX.low * toEntrance, fieldX.high * toEntrance};
  const Interval entranceY{fieldY.low * toEntrance, fieldY.high * toEntrance};
  // A miss along either axis is reported under source.field_offset_x_cm.
  if (!overlaps(entranceX, slabX) || !overlaps(entranceY, slabY)) {
    return problem("source.field_offset_x_cm",
                   "the field misses the slab: at the slab's entrance it spans x " +
                       interval(entranceX) + ", y " + interval(entranceY) + ", the slab x " +
                       interval(slabX) + ", y " + interval(slabY));
  }
  const Interval receptorX = centred(0.0, s.receptorWidth);
  const Interval receptorY = centred(0.0, s.receptorHeight);
  // The receptor test uses the field unscaled, since both lie in the receptor plane.
  if (!overlaps(fieldX, receptorX) || !overlaps(fieldY, receptorY)) {
    return problem("source.field_offset_x_cm", "the field misses the receptor: it spans x " +
                                                   interval(fieldX) + ", y " + interval(fieldY) +
                                                   ", the receptor x " + interval(receptorX) +
                                                   ", y " + interval(receptorY));
  }
  // The field is drawn within +-90 degrees of the axis.
  if (s.directions == Directions::Described && (s.fieldOffsetX != 0.0 || s.fieldOffsetY != 0.0)) {
    return problem("source.field_offset_x_cm",
                   "an offset field needs source.directions = \"isotropic\": the described "
                   "directions are drawn symmetrically about the axis");
  }
  if (s.pixel > s.receptorWidth || s.pixel > s.receptorHeight) {
    return problem("receptor.pixel_cm",
                   "the pixel (" + number(s.pixel) + " cm) is larger than the receptor");
  }
  // Each side's cell count is rounded to the nearest whole number: 40 / 0.2 + 0.5 = 200.5 floors
  // to 200, so the grid holds 200 * 200 = 40000 cells. Computing in double keeps the product from
  // overflowing.
  const double cells =
      std::floor(s.receptorWidth / s.pixel + 0.5) * std::floor(s.receptorHeight / s.pixel + 0.5);
  // A 40 cm receptor with 0.01 cm pixels would need 4000 * 4000 = 16e6 cells and is rejected here.
  if (cells > 4.0e6) {
    return problem("receptor.pixel_cm",
                   "the receptor grid would hold " + number(cells) + " cells; at most 4000000");
  }
  // A layer exists exactly when its material is named. Counts are allowed with or without a layer.
  const bool layer = !s.layerMaterial.empty();
  if (s.quantity == ReceptorQuantity::AbsorbedEnergy && !layer) {
    return problem("receptor.quantity",
                   "absorbed energy needs a detector layer: receptor.layer_material and "
                   "receptor.layer_thickness_mm");
  }
  if (s.quantity == ReceptorQuantity::Energy && layer) {
    return problem("receptor.layer_material",
                   "a detector layer needs receptor.quantity = \"absorbed_energy\" or \"counts\"");
  }
  // This catches a material without a positive thickness, reported under layer_material, and a
  // thickness without a material, reported under layer_thickness_mm.
  if (layer != (s.layerThickness > 0.0)) {
    return problem(layer ? "receptor.layer_material" : "receptor.layer_thickness_mm",
                   "a detector layer needs both its material and its thickness");
  }
  if (!layer && s.layerDensity > 0.0)
    return problem("receptor.layer_density_g_cm3", "there is no detector layer to be dense");
  // The set holds bare names, so an ROI and a VOI may not share a name either. The key still
  // carries the voi. or roi. prefix for messages.
  std::set<std::string> names;
  for (const Region& r : s.regions) {
    const std::string key = (r.inSlab ? "voi." : "roi.") + r.name;
    if (!names.insert(r.name).second)
      return problem(key, "a second region named '" + r.name + "'");
    // The strict > also rejects empty ranges and NaN. Only VOIs are checked in z, since ROIs lie
    // in the receptor plane.
    if (!(r.x.high > r.x.low) || !(r.y.high > r.y.low) || (r.inSlab && !(r.z.high > r.z.low))) {
      return problem(key, "each range must go from a lower to a higher value");
    }
    if (r.inSlab) {
      // VOI depth runs from the slab's entrance face, at 0, to its exit, at thickness.
      const Interval depth{0.0, s.thickness};
      if (!inside(r.x, slabX) || !inside(r.y, slabY) || !inside(r.z, depth)) {
        return problem(key, "the box (x " + interval(r.x) + ", y " + interval(r.y) + ", depth " +
                                interval(r.z) + ") must lie inside the slab (x " + interval(slabX) +
                                ", y " + interval(slabY) + ", depth " + interval(depth) + ")");
      }
    } else if (!inside(r.x, receptorX) || !inside(r.y, receptorY)) {
      return problem(key, "the rectangle (x " + interval(r.x) + ", y " + interval(r.y) +
                              ") must lie on the receptor (x " + interval(receptorX) + ", y " +
                              interval(receptorY) + ")");
    }
  }
  // No problem was found, so the study may run.
  return std::nullopt;
}

std::string describeProblem(const Study& s, const StudyProblem& p) {
  // A region's problem is reported at its name's line.
  auto where = s.origins.find(p.key);
  std::string text;
  if (where != s.origins.end())
    text = where->second + ": ";
  return text + p.key + ": " + p.text;
}

// Entries come in a fixed order. Text entries carry number 0 and no unit; number entries carry an
// empty text.
std::vector<ResolvedParameter> resolvedParameters(const Study& s) {
  std::vector<ResolvedParameter> list;
  const auto number = [&](const char* key, double value, const char* unit) {
    list.push_back({key, false, value, {}, unit});
  };
  const auto text = [&](const char* key, const std::string& value) {
    list.push_back({key, true, 0.0, value, {}});
  };
  number("run.histories", s.histories, "photons");
  // The seed is stored as a double, which is exact for seeds up to 2^53.
  number("run.seed", static_cast<double>(s.seed), "");
  text("run.result", s.result);
  text("source.spectrum", s.spectrum == SpectrumKind::ExchangeFile ? "exchange"
                          : s.spectrum == SpectrumKind::Csv        ? "csv"
                                                                   : "mono");
  // A mono source reports its energy, and a file spectrum reports its file. csv_energies appears
  // only for CSV spectra where it was set, either by the key or by the header.
  if (s.spectrum == SpectrumKind::Mono) {
    number("source.energy_kev", s.energyKeV, "keV");
  } else {
    text("source.file", s.spectrumFile);
  }
  if (s.spectrum == SpectrumKind::Csv && s.csvEnergies) {
    text("source.csv_energies",
         *s.csvEnergies == CsvEnergies::LowerEdges ? "lower_edges" : "centres");
  }
  number("source.source_to_receptor_cm", s.sourceToReceptor, "cm");
  number("source.field_width_cm", s.fieldWidth, "cm");
  number("source.field_height_cm", s.fieldHeight, "cm");
  number("source.field_offset_x_cm", s.fieldOffsetX, "cm");
  number("source.field_offset_y_cm", s.fieldOffsetY, "cm");
  text("source.directions", s.directions == Directions::Described ? "described" : "isotropic");
  text("slab.material", s.material);
  number("slab.width_cm", s.slabWidth, "cm");
  number("slab.length_cm", s.slabLength, "cm");
  number("slab.thickness_cm", s.thickness, "cm");
  number("slab.air_gap_cm", s.airGap, "cm");
  text("surroundings.material", s.surroundings.empty() ? "none" : s.surroundings);
  text("lead.cover", s.leadCover == LeadCover::None   ? "none"
                     : s.leadCover == LeadCover::Half ? "half"
                                                      : "whole");
  // With no cover the thickness is reported as 0, matching what the run uses.
  number("lead.thickness_mm", s.leadCover == LeadCover::None ? 0.0 : s.leadThickness, "mm");
  text("lead.material", s.leadMaterial);
  number("receptor.width_cm", s.receptorWidth, "cm");
  number("receptor.height_cm", s.receptorHeight, "cm");
  number("receptor.pixel_cm", s.pixel, "cm");
  text("receptor.quantity", s.quantity == ReceptorQuantity::Energy           ? "energy"
                            : s.quantity == ReceptorQuantity::AbsorbedEnergy ? "absorbed_energy"
                                                                             : "counts");
  // The layer keys appear only when there is a layer, and the density only when it overrides the
  // material file's.
  if (!s.layerMaterial.empty()) {
    text("receptor.layer_material", s.layerMaterial);
    number("receptor.layer_thickness_mm", s.layerThickness, "mm");
    if (s.layerDensity > 0.0)
      number("receptor.layer_density_g_cm3", s.layerDensity, "g/cm3");
  }
  return list;
}

// The exact == tests send any deviation, such as a 0.2000001 cm pixel, to the general study path.
// Thickness, source distance, field size and histories stay free because runParametersOf carries
// them over.
bool isDescribedGeometry(const Study& s) {
  return s.spectrum == SpectrumKind::ExchangeFile && s.material == "Water" && s.slabWidth == 40.0 &&
         s.slabLength == 40.0 && s.airGap == 0.0 && s.surroundings.empty() &&
         s.leadCover != LeadCover::Whole && s.leadMaterial == "Pb" &&
         s.fieldWidth == s.fieldHeight && s.fieldOffsetX == 0.0 && s.fieldOffsetY == 0.0 &&
         s.directions == Directions::Described && s.receptorWidth == 40.0 &&
         s.receptorHeight == 40.0 && s.pixel == 0.2 && s.quantity == ReceptorQuantity::Energy &&
         s.regions.empty();
}

}  // namespace phantomrun::study
