#include "engine/exchange_file.h"

#include <iconv.h>

#include <cerrno>

#include "engine/file_replace.h"
#include "engine/number_format.h"

namespace engine {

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
  iconv_t converter = iconv_open("CP932", "UTF-8");
  if (converter == reinterpret_cast<iconv_t>(-1))
    return false;
  std::string out(utf8.size() * 2 + 16, '\0');  // Shift-JIS never needs more bytes than UTF-8
  char* in_ptr = const_cast<char*>(utf8.data());
  std::size_t in_left = utf8.size();
  char* out_ptr = out.data();
  std::size_t out_left = out.size();
  const std::size_t result = iconv(converter, &in_ptr, &in_left, &out_ptr, &out_left);
  iconv_close(converter);
  if (result == static_cast<std::size_t>(-1) || in_left != 0)
    return false;
  out.resize(out.size() - out_left);
  shiftJis = out;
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
    text += kLineEnd;
  }
  for (int i = 1; i <= kBinCount; ++i) {
    text += FormatNumber(BinEnergy(i), kPatternExchangeEnergy);
    text += FormatNumber(photons[i] / sum, kPatternExchangeValue);
    text += kLineEnd;
  }
  text += NumberToText(peak * 1000);
  text += kLineEnd;
  return text;
}

std::optional<Failure> WriteExchangeFile(const std::string& fileName, const ExchangeHeader& header,
                                         bool shiftJis, const GridArray& photons, double sum,
                                         double peak) {
  const Outcome<std::string> bytes =
      FormatExchangeFile(fileName, header, shiftJis, photons, sum, peak);
  if (!bytes)
    return bytes.Problem();
  std::string error;
  if (!ReplaceFileContents(fileName, bytes.Value(), error))
    return Failure{.Reason = FailureReason::FileNotReplaced, .File = fileName, .Detail = error};
  return std::nullopt;
}

}  // namespace engine
