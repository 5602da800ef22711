#include "engine/exchange_file.h"

#include "common/energy_grid.h"
#include "common/file_replace.h"
#include "common/text_encoding.h"
#include "engine/number_format.h"

namespace engine {

namespace layout = common::exchange_layout;

ExchangeHeader BuildExchangeHeader(const ExchangeHeaderLabels& labels,
                                   const IrradiationConditions& conditions,
                                   const FilterSet& filters) {
  const TypedConditions& typed = conditions.Texts;
  ExchangeHeader header;
  header[0] = labels.Rectification[static_cast<std::size_t>(conditions.RectificationMethod)];
  header[1] = labels.TubeVoltagePrefix + typed.TubeVoltage + labels.TubeVoltageSuffix;
  header[2] =
      labels.TargetAnglePrefix + NumberToText(conditions.TargetAngle) + labels.TargetAngleSuffix;
  header[3] = labels.InherentPrefix + typed.InherentFilter + labels.InherentSuffix;
  header[4] = labels.AluminumPrefix + typed.AluminumFilter + labels.AluminumSuffix;
  header[5] = labels.CopperPrefix + typed.CopperFilter + labels.CopperSuffix;
  for (int k = 1; k <= kFilterSlots; ++k) {
    const OptionalFilter& filter = filters.Slot(k);
    header[5 + k] = labels.OptionalPrefix[k] + filter.Name + labels.OptionalSeparator +
                    NumberToText(10 * filter.Thickness) + labels.OptionalSuffix;
  }
  return header;
}

bool EncodeShiftJis(const std::string& utf8, std::string& shiftJis) {
  auto encoded = common::Utf8ToShiftJis(utf8, common::Unencodable::kFail);
  if (!encoded)
    return false;
  shiftJis = std::move(*encoded);
  return true;
}

Outcome<std::string> FormatExchangeFile(const std::string& fileName, const ExchangeHeader& header,
                                        bool shiftJis, const GridArray& photons, double sum,
                                        double peak) {
  std::string text;
  text.reserve(9 * 64 + kBinCount * 17 + 32);
  for (const std::string& line : header) {
    if (shiftJis) {
      std::string encoded;
      if (!EncodeShiftJis(line, encoded))
        return Failure{.Reason = FailureReason::HeaderNotEncodable, .File = fileName, .Text = line};
      text += encoded;
    } else {
      text += line;
    }
    text += layout::kLineEnd;
  }
  for (int i = 1; i <= kBinCount; ++i) {
    text += FormatNumber(common::BinEnergyKeV(i), layout::kEnergyColumns.Pattern);
    text += FormatNumber(photons[i] / sum, layout::kValueColumns.Pattern);
    text += layout::kLineEnd;
  }
  text += NumberToText(peak * 1000);
  text += layout::kLineEnd;
  return text;
}

std::optional<Failure> WriteExchangeFile(const std::string& fileName, const ExchangeHeader& header,
                                         bool shiftJis, const GridArray& photons, double sum,
                                         double peak) {
  const Outcome<std::string> bytes =
      FormatExchangeFile(fileName, header, shiftJis, photons, sum, peak);
  if (!bytes)
    return bytes.Problem();
  if (auto error = common::ReplaceFileContents(fileName, bytes.Value()))
    return Failure{.Reason = FailureReason::FileNotReplaced, .File = fileName, .Detail = *error};
  return std::nullopt;
}

}  // namespace engine
