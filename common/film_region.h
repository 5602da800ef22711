// The regions of the film plane that the summary figures of a run average over, shared by the
// simulator (which computes the figures and their standard errors) and the viewer (which shows
// them): the cells of the radiation field at the film plane, where the field size is measured,
// split at the lead edge x = 20 cm. A cell belongs to the field when its centre lies inside it.
// Standard library only.
#pragma once

#include <algorithm>

namespace xray {

// A run of 1-based cell indices first..last (inclusive); empty when last < first.
struct CellRange {
  int first = 1;
  int last = 0;
  int Count() const { return last >= first ? last - first + 1 : 0; }
  bool Contains(int i) const { return i >= first && i <= last; }
};

struct FieldCells {
  CellRange openX;  // x < 20 cm: no lead above
  CellRange leadX;  // x >= 20 cm: under the lead sheet
  CellRange y;
};

namespace film_region {

// The film grid: 200 x 200 cells of 0.2 cm over the 40 x 40 cm film, and the slice maps' 100
// depth cells of 0.2 cm (20 cm deep) under each of the 200 columns.
constexpr int kCells = 200;             // film cells across, in x and in y
constexpr int kDepthCells = 100;        // slice map cells in depth
constexpr double kCellWidthCm = 0.2;    // 5 cells per cm
constexpr double kPhantomWidthCm = 40;  // the film spans 0..40 cm
// The field is centred on the phantom; the lead sheet covers the half with x >= 20 cm.
constexpr double kFieldCentreCm = 20;
constexpr double kLeadEdgeCm = 20;
// A cell whose centre lies this close to a field edge counts as inside: centres and edges are
// both multiples of 0.1 cm, and the comparison must not hinge on their last bit.
constexpr double kEdgeToleranceCm = 1e-9;

}  // namespace film_region

// The field cells of a square field of the given size (cm) at the film plane.
inline FieldCells FieldCellsFor(double fieldSizeCm) {
  using namespace film_region;
  const double low = std::max(0.0, kFieldCentreCm - fieldSizeCm * 0.5) - kEdgeToleranceCm;
  const double high =
      std::min(kPhantomWidthCm, kFieldCentreCm + fieldSizeCm * 0.5) + kEdgeToleranceCm;
  FieldCells cells;
  // Ranges start empty (first 1, last 0) and grow over the cells whose centres qualify.
  auto extend = [](CellRange& range, int i) {
    if (range.Count() == 0)
      range.first = i;
    range.last = i;
  };
  for (int i = 1; i <= kCells; ++i) {
    const double centre = kCellWidthCm * (i - 0.5);
    if (centre < low || centre > high)
      continue;
    extend(cells.y, i);
    extend(centre < kLeadEdgeCm ? cells.openX : cells.leadX, i);
  }
  return cells;
}

}  // namespace xray
