// From the exact sums of a run to what its files hold: the means per history and their standard
// errors for the companion file, the summary figures with theirs, and (for seeded runs) the
// tallies of the result file.
//
// Standard error of a cell: the contributions x_h of the N histories are independent samples,
// so the mean m = S / N has the variance (Q / N - m^2) / (N - 1), with S and Q the sums of x_h
// and x_h^2. This is exact for the sample variance. The figures that are ratios of two means
// (lead to open, scatter to primary) get the first-order (delta method) error
//   var(A / B) = (A / B)^2 (var A / A^2 + var B / B^2 - 2 cov(A, B) / (A B)),
// with var and cov of the means from the per-history region totals, their squares and cross
// products: an approximation, good when the relative errors of A and B are small.
#pragma once

#include "common/companion/companion_data.h"
#include "common/film_region.h"
#include "history_tallies.h"
#include "tallies.h"

namespace phantomrun {

// Fills the maps, the summary figures and historiesSimulated of `data`.
void describeStatistics(const ExactSums& sums, const xray::FieldCells& cells,
                        companion::CompanionData& data);

// The summary figures alone, from the region sums: cheap enough to follow a run chunk by chunk.
companion::SummaryFigures summaryOf(const ExactSums& sums, const xray::FieldCells& cells);

// The result file's tallies of a seeded run: each cell the exact sum rounded to single precision.
void talliesFromExact(const ExactSums& sums, Tallies& tallies);

}  // namespace phantomrun
