/*
 * Turns a calculated spectrum into the bytes of the exchange file and writes them.
 * BuildExchangeHeader assembles the header lines from the edition's labels, the typed condition
 * texts and the filter slots. FormatExchangeFile appends one line per energy bin and a trailer to
 * them. WriteExchangeFile hands the result to common::ReplaceFileContents. Text conversion uses
 * common::Utf8ToShiftJis and falls back to a per-character ASCII filter when that returns nothing.
 */
#include "engine/exchange_file.h"

#include <algorithm>

#include "common/energy_grid.h"
#include "common/file_replace.h"
#include "common/text_encoding.h"
#include "engine/number_format.h"

namespace engine {

namespace {

// Length of the UTF-8 character that starts with `lead`, 1 for ASCII and for a byte that cannot
// start one.
std::size_t CharacterLength(unsigned char lead) {
  // Lead bytes F0–F4 start four-byte characters, E0–EF three-byte ones and C2–DF two-byte ones;
  // continuation bytes and C0, C1, F5–FF count as 1, so each becomes its own "?".
  if (lead >= 0xF0 && lead <= 0xF4)
    return 4;
  if (lead >= 0xE0 && lead <= 0xEF)
    return 3;
  if (lead >= 0xC2 && lead <= 0xDF)
    return 2;
  return 1;
}

// The fallback without a converter: ASCII as it is, any other character as "?".
std::string AsciiOrQuestionMarks(std::string_view utf8) {
  std::string out;
  for (std::size_t at = 0; at < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[at]);
    // Clamped so a character cut off at the end never steps past it: lead 0xE3 with one byte left
    // gives length 1.
    const std::size_t length = std::min(CharacterLength(lead), utf8.size() - at);
    // One "?" per character, not per byte: "é" (C3 A9) gives a single "?".
    out += lead < 0x80 ? utf8[at] : '?';
    at += length;
  }
  return out;
}

}  // namespace

namespace layout = common::exchange_layout;

std::string ShiftJisForFile(std::string_view utf8) {
  std::optional<std::string> encoded =
      common::Utf8ToShiftJis(utf8, common::Unencodable::kQuestionMark);
  return encoded ? std::move(*encoded) : AsciiOrQuestionMarks(utf8);
}

ExchangeHeader BuildExchangeHeader(const ExchangeHeaderLabels& utf8Labels,
                                   const IrradiationConditions& conditions,
                                   const FilterSet& filters) {
  auto label = [&](const std::string& text) {
    // Only the labels depend on the flag; the typed box texts below go through ShiftJisForFile in
    // either edition.
    return utf8Labels.ShiftJis ? ShiftJisForFile(text) : text;
  };
  const TypedConditions& typed = conditions.Texts;
  ExchangeHeader header;
  header[0] =
      label(utf8Labels.Rectification[static_cast<std::size_t>(conditions.RectificationMethod)]);
  header[1] = label(utf8Labels.TubeVoltagePrefix) + ShiftJisForFile(typed.TubeVoltage) +
              label(utf8Labels.TubeVoltageSuffix);
  // The target angle is written from the parsed number, not from the typed text.
  header[2] = label(utf8Labels.TargetAnglePrefix) + NumberToText(conditions.TargetAngle) +
              label(utf8Labels.TargetAngleSuffix);
  header[3] = label(utf8Labels.InherentPrefix) + ShiftJisForFile(typed.InherentFilter) +
              label(utf8Labels.InherentSuffix);
  header[4] = label(utf8Labels.AluminumPrefix) + ShiftJisForFile(typed.AluminumFilter) +
              label(utf8Labels.AluminumSuffix);
  header[5] = label(utf8Labels.CopperPrefix) + ShiftJisForFile(typed.CopperFilter) +
              label(utf8Labels.CopperSuffix);
  for (int k = 1; k <= kFilterSlots; ++k) {
    const OptionalFilter& filter = filters.Slot(k);
    // The material name is inserted as its bytes, without conversion.
    header[5 + k] = label(utf8Labels.OptionalPrefix[k]) + filter.Name +
                    label(utf8Labels.OptionalSeparator) + NumberToText(10 * filter.Thickness) +
                    label(utf8Labels.OptionalSuffix);
  }
  return header;
}

std::string FormatExchangeFile(const ExchangeHeader& header, const GridArray& photons, double sum,
                               double peak) {
  std::string text;
  // Only a capacity hint; a longer text still grows as needed.
  text.reserve(9 * 64 + kBinCount * 17 + 32);
  for (const std::string& line : header) {
    text += line;
    text += layout::kLineEnd;
  }
  for (int i = 1; i <= kBinCount; ++i) {
    text += FormatNumber(common::BinEnergyKeV(i), layout::kEnergyColumns.Pattern);
    // Each bin is normalised by `sum`, so a zero sum would write infinities or NaN.
    text += FormatNumber(photons[i] / sum, layout::kValueColumns.Pattern);
    text += layout::kLineEnd;
  }
  text += NumberToText(peak * 1000);
  text += layout::kLineEnd;
  return text;
}

std::optional<Failure> WriteExchangeFile(const std::string& fileName, const ExchangeHeader& header,
                                         const GridArray& photons, double sum, double peak) {
  if (auto error =
          common::ReplaceFileContents(fileName, FormatExchangeFile(header, photons, sum, peak)))
    return Failure{.Reason = FailureReason::FileNotReplaced, .File = fileName, .Detail = *error};
  return std::nullopt;
}

}  // namespace engine
