// Functions of the seeded generator's uniforms u = k / 2^24 without calling the library, giving
// exactly the floats the library gives: -ln u for the free path and tan((u - 0.5) a) FFD for
// the entry point. (The reference generator's 16384 uniforms have these in tables filled per
// entry; 2^24 uniforms are too many for tables.) Each shortcut knows a bound of its distance
// from the library's value; where that bound leaves the stored float in doubt, the library is
// called. The derivations of the bounds: docs/float-shortcuts.md.
#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace phantomrun {

// u = k / 2^24: the seeded uniforms' integers run from 0 to 2^24 - 1.
constexpr int32_t FineUniformBits = 24;
constexpr double FineUnit = 0x1p-24;

// A draw of the seeded generator: the uniform and its integer k = u 2^24.
struct FineDraw {
  float value = 0.0f;
  int32_t fine = 0;
};

// The float of a double known only to lie within a relative `margin` of the value the library
// path computes: the ends of the interval round to the same float, or the library is asked.
// Rounding to float is monotone, so equal ends settle every value between them.
template <class LibraryValue>
inline float checkedRelative(double approximation, double margin, LibraryValue library) {
  const auto low = static_cast<float>(approximation - approximation * margin);
  const auto high = static_cast<float>(approximation + approximation * margin);
  return low == high ? low : static_cast<float>(library());
}

// ---- -ln u ----

// ln x for x in [0.5, 1) from 512 cells of width 1/1024: each holds a factor inv, 1 / (the
// cell's upper end) rounded down to 20 fraction bits, and ln inv. Then x inv - 1 is exact and
// lies in (-2^-9, 0], and ln x = ln(x inv) - ln inv. The last cell's factor is 1.
constexpr int32_t LogCells = 512;

struct LogCell {
  double inv = 1.0;
  double lnInv = 0.0;  // ln inv >= 0
};

std::array<LogCell, LogCells> makeLogCells();
inline const std::array<LogCell, LogCells> LogCellTable = makeLogCells();

// -ln(1 + r) for -2^-9 < r <= 0: six terms of the series leave out less than r^7 / 7, under
// 2^-54 of the value.
inline double negLog1p(double r) {
  return -(r * (1.0 + r * (-0.5 + r * (1.0 / 3.0 + r * (-0.25 + r * (0.2 + r * (-1.0 / 6.0)))))));
}

// -ln(k / 2^24) for 1 <= k < 2^24, within 2^-50 of its value (docs/float-shortcuts.md, "Free
// path"). k / 2^24 = 2^(w - 24) x with w the bit width of k and x in [0.5, 1): the sum of the
// three non-negative terms (24 - w) ln 2, ln inv and -ln(x inv).
inline double negLogOfFine(int32_t k) {
  const auto bits = static_cast<uint32_t>(k);
  const int width = std::bit_width(bits);
  const uint32_t normal = bits << (FineUniformBits - width);  // in [2^23, 2^24)
  const LogCell& cell = LogCellTable[(normal >> 14) & (LogCells - 1)];
  const double x = static_cast<double>(normal) * FineUnit;
  return (static_cast<double>(FineUniformBits - width) * std::numbers::ln2 + cell.lnInv) +
         negLog1p(x * cell.inv - 1.0);
}

// The free path float(-ln u / muTotDensity) as the library's log gives it.
constexpr double FreePathMargin = 0x1p-43;  // the bound 2^-50, the divisions' rounding, room

inline float freePathOfFine(int32_t k, float u, double muTotDensity) {
  return checkedRelative(negLogOfFine(k) / muTotDensity, FreePathMargin,
                         [&] { return -std::log(static_cast<double>(u)) / muTotDensity; });
}

// ---- tan((u - 0.5) a) FFD ----

// |x| = |u - 0.5| a in 1024 cells of width a / 2^11 from 0, each with the tangent of its lower
// end; tan |x| = (t + tan d) / (1 - t tan d) with d the distance from the lower end. The
// table serves beam angles up to pi / 2 (|x| <= pi / 4, tan |x| <= 1); wider beams call tan.
constexpr int32_t TanCellShift = 13;  // |k - 2^23| >> 13: 1024 cells and the end point
constexpr int32_t TanCells = (1 << (FineUniformBits - 1 - TanCellShift)) + 1;
constexpr double EntryMargin = 0x1p-44;  // the bound 2^-49, the product's rounding, room

struct FineEntryTable {
  bool usable = false;  // the beam angle is at most pi / 2
  double step = 0.0;    // a / 2^24: x = (k - 2^23) step, exactly
  double ffd = 0.0;
  std::array<double, TanCells> tanOfCell{};
};

FineEntryTable makeFineEntryTable(float beamAngle, float ffd);

// tan |x| for |x| = kk step, kk = |k - 2^23|, within 2^-50 of its value
// (docs/float-shortcuts.md, "Entry point").
inline double tanOfFine(const FineEntryTable& t, uint32_t kk) {
  const uint32_t j = kk >> TanCellShift;
  const double d = static_cast<double>(kk & ((1u << TanCellShift) - 1)) * t.step;
  const double d2 = d * d;
  // tan d = d + d^3 / 3 + 2 d^5 / 15 + ...: |d| < 7.7e-4 leaves out less than 2^-70 of it.
  const double tanD = d + d * d2 * (1.0 / 3.0 + d2 * (2.0 / 15.0));
  const double tanJ = t.tanOfCell[j];
  return (tanJ + tanD) / (1.0 - tanJ * tanD);
}

// The entry offset float(tan((u - 0.5) a) FFD) as the library's tan gives it; `library`
// computes it with tan.
template <class LibraryOffset>
inline float entryOffsetOfFine(const FineEntryTable& t, int32_t k, LibraryOffset library) {
  if (!t.usable)
    return library();
  const int32_t centred = k - (1 << (FineUniformBits - 1));
  const auto kk = static_cast<uint32_t>(centred < 0 ? -centred : centred);
  const double magnitude = tanOfFine(t, kk) * t.ffd;
  return checkedRelative(centred < 0 ? -magnitude : magnitude, EntryMargin, library);
}

}  // namespace phantomrun
