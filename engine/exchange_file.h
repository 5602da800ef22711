// The spectrum exchange file B_FLUEN.dat: the calculator writes it, the simulator reads it.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "common/exchange_layout.h"
#include "engine/calculation.h"
#include "engine/failure.h"
#include "engine/filter_set.h"
#include "engine/grid.h"

namespace engine {

// The edition's texts of the nine header lines, as UTF-8. The header carries them in the
// edition's file encoding (ASCII for English, Shift-JIS / code page 932 for Japanese).
struct ExchangeHeaderLabels {
  std::array<std::string, 4> Rectification;   // [1..3] by Rectification; [0] unused
  std::string TubeVoltagePrefix;              // " Tube voltage = "
  std::string TubeVoltageSuffix;              // " kV"
  std::string TargetAnglePrefix;              // " Target angle = "
  std::string TargetAngleSuffix;              // " degree"
  std::string InherentPrefix;                 // " Inherent filtration = "
  std::string InherentSuffix;                 // " mmAl"
  std::string AluminumPrefix;                 // " Added filter (Al) = "
  std::string AluminumSuffix;                 // " mm"
  std::string CopperPrefix;                   // " Added filter (Cu) = "
  std::string CopperSuffix;                   // " mm"
  std::array<std::string, 4> OptionalPrefix;  // [1..3] " Optional filter (k) = "; [0] unused
  std::string OptionalSeparator;              // " : "
  std::string OptionalSuffix;                 // " mm"
  bool ShiftJis = false;                      // write these labels in code page 932
};

// The file's lines and columns: common/exchange_layout.h.
inline constexpr const char* kExchangeFile = common::exchange_layout::kFileName;
inline constexpr int kExchangeHeaderLines = common::exchange_layout::kHeaderLines;
inline constexpr int kExchangeLines = common::exchange_layout::kLines;
static_assert(common::exchange_layout::kBinLines == kBinCount);
// Every line of the files this calculator writes ends with carriage return and line feed.
inline constexpr const char* kLineEnd = "\r\n";

using ExchangeHeader = std::array<std::string, kExchangeHeaderLines>;

// The nine header lines as the file's bytes, in the edition's language: the rectification
// method, the texts of tube voltage (after the limit), inherent filtration and added filters
// exactly as typed, the target angle as a number and the optional filters (name and
// 10 x thickness in mm) of slots 1..3. Both editions write the same bytes apart from the labels:
// - the labels in the edition's encoding (Shift-JIS for Japanese);
// - the typed box texts (UTF-8) in Shift-JIS, a character code page 932 cannot hold as "?";
// - a material name as the bytes of its file's name line, never re-encoded (Japanese files
//   carry Shift-JIS names, others UTF-8 or Latin-1).
ExchangeHeader BuildExchangeHeader(const ExchangeHeaderLabels& labels,
                                   const IrradiationConditions& conditions,
                                   const FilterSet& filters);

// UTF-8 text in Shift-JIS (code page 932) for a file: a character the code page cannot hold, and
// a byte that is not UTF-8, becomes "?". Without the system's converter only ASCII passes and
// every other character becomes "?". Never fails, so no text blocks a calculation.
std::string ShiftJisForFile(std::string_view utf8);

// The file's bytes: the header lines as they are, one line per bin with the energy ("0000.0")
// and the relative photon number N[i] / sum ("  0.00000"), then the trailer with peak x 1000.
// The caller guarantees sum > 0.
std::string FormatExchangeFile(const ExchangeHeader& header, const GridArray& photons, double sum,
                               double peak);

// Formats and writes the exchange file `fileName` (B_FLUEN.dat in the working directory for the
// calculator) under a temporary name, then renames it over the old file. The failure names the
// file and the problem; the old file is then untouched.
std::optional<Failure> WriteExchangeFile(const std::string& fileName, const ExchangeHeader& header,
                                         const GridArray& photons, double sum, double peak);

}  // namespace engine
