#include "engine/exchange_file.h"

#include "common/energy_grid.h"
#include "common/text_encoding.h"
#include "engine/file_replace.h"
#include "engine/number_format.h"

namespace engine {

ExchangeHeader BuildExchangeHeader(const ExchangeHeaderLabels& labels, const SharedState& state,
                                   const std::string& tubeVoltageText, double targetAngle,
                                   const std::string& inherentText, const std::string& aluminumText,
                                   const std::string& copperText) {
  ExchangeHeader header;
  const int code = state.RectificationCode;
  header[0] = (code >= 1 && code <= 3) ? labels.Rectification[code] : std::string();
  header[1] = labels.TubeVoltagePrefix + tubeVoltageText + labels.TubeVoltageSuffix;
  header[2] = labels.TargetAnglePrefix + NumberToText(targetAngle) + labels.TargetAngleSuffix;
  header[3] = labels.InherentPrefix + inherentText + labels.InherentSuffix;
  header[4] = labels.AluminumPrefix + aluminumText + labels.AluminumSuffix;
  header[5] = labels.CopperPrefix + copperText + labels.CopperSuffix;
  for (int k = 1; k <= kFilterSlots; ++k) {
    header[5 + k] = labels.OptionalPrefix[k] + state.FilterName[k] + labels.OptionalSeparator +
                    NumberToText(10 * state.FilterThickness[k]) + labels.OptionalSuffix;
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

bool FormatExchangeFile(const ExchangeHeader& header, bool shiftJis, const GridArray& photons,
                        double sum, double peak, std::string& bytes, std::string& error) {
  std::string text;
  text.reserve(9 * 64 + kBinCount * 17 + 32);
  for (const std::string& line : header) {
    if (shiftJis) {
      std::string encoded;
      if (!EncodeShiftJis(line, encoded)) {
        error = "the header line '" + line + "' cannot be encoded in Shift-JIS (code page 932)";
        return false;
      }
      text += encoded;
    } else {
      text += line;
    }
    text += kLineEnd;
  }
  for (int i = 1; i <= kBinCount; ++i) {
    text += FormatNumber(common::BinEnergyKeV(i), kPatternExchangeEnergy);
    text += FormatNumber(photons[i] / sum, kPatternExchangeValue);
    text += kLineEnd;
  }
  text += NumberToText(peak * 1000);
  text += kLineEnd;
  bytes = std::move(text);
  return true;
}

bool WriteExchangeFile(const std::string& fileName, const ExchangeHeader& header, bool shiftJis,
                       const GridArray& photons, double sum, double peak, std::string& error) {
  std::string bytes;
  std::string format_error;
  if (!FormatExchangeFile(header, shiftJis, photons, sum, peak, bytes, format_error)) {
    error = fileName + ": " + format_error;
    return false;
  }
  return ReplaceFileContents(fileName, bytes, error);
}

}  // namespace engine
