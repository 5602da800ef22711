// The two tallies of a run: the energy reaching the film plane under the phantom and the energy
// deposited in the thin central slice of the phantom, kept apart for primary and scattered
// photons. Bins are 0.2 cm wide in every direction (5 per cm).
#pragma once

#include <array>
#include <cmath>
#include <cstdint>

#include "history_tallies.h"
#include "photon_state.h"

namespace phantomrun {

constexpr double BinsPerCm = 5.0;
// The central slice: 0.25 cm on either side of the field centre y = 20 cm, limits included.
constexpr float SliceLow = 19.75f;
constexpr float SliceHigh = 20.25f;
constexpr double SliceCentre = (static_cast<double>(SliceLow) + SliceHigh) / 2;     // 20
constexpr double SliceHalfWidth = (static_cast<double>(SliceHigh) - SliceLow) / 2;  // 0.25
// The kinds as the slice map's first index (PhotonKind in numbers).
constexpr int32_t PrimaryKind = static_cast<int32_t>(PhotonKind::Primary);
constexpr int32_t ScatteredKind = static_cast<int32_t>(PhotonKind::Scattered);

// Sum of energy (keV) times weight of the photons reaching the film plane, cell [ix][iy].
struct FilmMap {
  std::array<float, FilmBins * FilmBins> cells{};
  float& at(int32_t ix, int32_t iy) { return cells[(ix - 1) * FilmBins + (iy - 1)]; }
  float at(int32_t ix, int32_t iy) const { return cells[(ix - 1) * FilmBins + (iy - 1)]; }
};

// Sum of deposited energy (keV) times weight in the central slice, cell [kind][ix][iz].
struct SliceDose {
  std::array<float, 2 * FilmBins * DepthBins> cells{};
  float& at(int32_t kind, int32_t ix, int32_t iz) {
    return cells[((kind - 1) * FilmBins + (ix - 1)) * DepthBins + (iz - 1)];
  }
  float at(int32_t kind, int32_t ix, int32_t iz) const {
    return cells[((kind - 1) * FilmBins + (ix - 1)) * DepthBins + (iz - 1)];
  }
  float& at(PhotonKind kind, int32_t ix, int32_t iz) {
    return at(static_cast<int32_t>(kind), ix, iz);
  }
};

struct Tallies {
  FilmMap film;
  SliceDose slice;
  // The per-history bookkeeping for the standard errors, when the run keeps it: every score
  // reaches it as well, in double precision, with the photon's kind.
  HistoryTallies* history = nullptr;
};

// Bin of a coordinate: (coordinate x 5, truncated toward zero) + 1, or 0 when that index would
// lie outside 1..binCount. Truncation toward zero puts -0.1 cm into bin 1 as well; a value that
// is not a number lies in no bin.
inline int32_t binIndex(float coordinate, int32_t binCount) {
  const double scaled = static_cast<double>(coordinate) * BinsPerCm;
  if (!(scaled > -1.0 && scaled < binCount))
    return 0;
  return static_cast<int32_t>(scaled) + 1;
}

// Adds an amount in double precision and stores the sum back in single precision.
inline void accumulate(float& cell, float amount) {
  cell = static_cast<float>(static_cast<double>(cell) + amount);
}

inline void scoreFilm(Tallies& tallies, float xf, float yf, float amount) {
  const int32_t ix = binIndex(xf, FilmBins);
  const int32_t iy = binIndex(yf, FilmBins);
  if (ix == 0 || iy == 0)
    return;
  accumulate(tallies.film.at(ix, iy), amount);
}

// A photon of the given kind reaches the film plane: the film map and, when kept, the
// per-history bookkeeping.
inline void scoreFilm(Tallies& tallies, PhotonKind kind, float xf, float yf, float amount) {
  const int32_t ix = binIndex(xf, FilmBins);
  const int32_t iy = binIndex(yf, FilmBins);
  if (ix == 0 || iy == 0)
    return;
  accumulate(tallies.film.at(ix, iy), amount);
  if (tallies.history != nullptr)
    tallies.history->scoreFilm(kind, ix, iy, amount);
}

inline void depositInSlice(Tallies& tallies, PhotonKind kind, float x, float y, float z,
                           float amount) {
  // y < SliceLow or y > SliceHigh as one test, as most deposits fall on either side of the thin
  // slice at random: y - 20 is exact in double wherever the result could come near 0.25, so the
  // distance from the centre decides exactly as the two comparisons do (a NaN passes both).
  if (std::abs(static_cast<double>(y) - SliceCentre) > SliceHalfWidth)
    return;
  const int32_t ix = binIndex(x, FilmBins);
  if (ix == 0)
    return;
  const int32_t iz = binIndex(z, DepthBins);
  if (iz == 0)
    return;
  accumulate(tallies.slice.at(kind, ix, iz), amount);
  if (tallies.history != nullptr)
    tallies.history->depositInSlice(kind, ix, iz, amount);
}

// The same for a kind given as its number (1 primary, 2 scattered).
inline void depositInSlice(Tallies& tallies, int32_t kind, float x, float y, float z,
                           float amount) {
  depositInSlice(tallies, static_cast<PhotonKind>(kind), x, y, z, amount);
}

}  // namespace phantomrun
