/*
 * Builds the console text of a run and reads the clock and the keyboard. The Japanese lines are
 * kept in UTF-8 and go through consoleText, which converts them to Shift_JIS unless the locale's
 * character set is UTF-8; the English and blank lines are used as they stand. consoleEncoding
 * reads the character set with nl_langinfo, so LC_CTYPE must be taken from the environment before
 * it is called.
 */
#include "console.h"

#include <langinfo.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <istream>
#include <ostream>

#include "common/text_encoding.h"

namespace phantomrun {

namespace {

// The console lines, in UTF-8. The Japanese ones take 42, 50, 49, 36 and 36 bytes in
// Shift_JIS.
constexpr std::string_view BannerTitle = "      ******    Monte Carlo simulation    ******";
constexpr std::string_view DoNotOperateJa = "            シミュレーションが終了するまで";
constexpr std::string_view DoNotOperateJa2 = "      このウィンドウ上での操作は行なわないで下さい";
constexpr std::string_view DoNotOperate = "            Do not operate on this window";
constexpr std::string_view DoNotOperate2 = "            until the simulation is finished.";
constexpr std::string_view PushToStartJa = "        ---  Enter キーを押すとスタートします ---";
constexpr std::string_view PushToStart = "         ---   Push Enter key to start   ---";
constexpr std::string_view FinishedJa = "  ---      計算が終了しました    ---";
constexpr std::string_view Finished = "  ---   Simulation was finished  ---";
constexpr std::string_view PushEnterJa = "  ---   Enter キーを押して下さい ---";
constexpr std::string_view PushEnter = "  ---       Push Enter key       ---";

// Drops one trailing carriage return so that lines ending in CRLF read the same as lines ending in
// LF.
std::string trimLineEnd(std::string line) {
  if (!line.empty() && line.back() == '\r')
    line.pop_back();
  return line;
}

}  // namespace

ConsoleEncoding consoleEncoding() {
  const char* codeset = nl_langinfo(CODESET);
  // Only these two spellings count as UTF-8; any other character set name, or a null result, gives
  // Shift_JIS.
  if (codeset != nullptr &&
      (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0)) {
    return ConsoleEncoding::Utf8;
  }
  return ConsoleEncoding::ShiftJis;
}

std::string consoleText(std::string_view utf8, ConsoleEncoding encoding) {
  if (encoding == ConsoleEncoding::Utf8)
    return std::string(utf8);
  // kFail makes the conversion fail on any character Shift_JIS cannot hold, and the whole line
  // then stays in UTF-8 rather than being partly converted.
  return common::Utf8ToShiftJis(utf8, common::Unencodable::kFail).value_or(std::string(utf8));
}

std::vector<std::string> bannerLines(ConsoleEncoding encoding) {
  const std::string blank(BlankLine);
  return {blank,
          std::string(BannerTitle),
          blank,
          consoleText(DoNotOperateJa, encoding),
          consoleText(DoNotOperateJa2, encoding),
          blank,
          std::string(DoNotOperate),
          std::string(DoNotOperate2),
          blank,
          consoleText(PushToStartJa, encoding),
          std::string(PushToStart)};
}

std::vector<std::string> closingLines(ConsoleEncoding encoding) {
  return {std::string(BlankLine), consoleText(FinishedJa, encoding),  std::string(Finished),
          std::string(BlankLine), consoleText(PushEnterJa, encoding), std::string(PushEnter)};
}

ClockTime readClock() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  const auto sinceEpoch = now.time_since_epoch();
  const auto centiseconds =
      std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count() / 10 % 100;
  return {local.tm_hour, local.tm_min, local.tm_sec, static_cast<int32_t>(centiseconds)};
}

std::string integerField(int64_t value, int width) {
  const std::string digits = std::to_string(value);
  // The sign counts as a character. For example, 7 in width 2 gives " 7", while 1234 in width 3
  // gives "***".
  if (static_cast<int>(digits.size()) > width)
    return std::string(static_cast<std::size_t>(width), '*');
  return std::string(static_cast<std::size_t>(width) - digits.size(), ' ') + digits;
}

std::string timeLine(std::string_view label, const ClockTime& time) {
  return std::string(label) + integerField(time.hour, 2) + ":" + integerField(time.minute, 2) +
         ":" + integerField(time.second, 2);
}

std::string progressLine(int32_t ib, int32_t binLimit) {
  // For example, ib 2 and binLimit 201 give " *   2 / 201".
  return " * " + integerField(ib, 3) + " / " + integerField(binLimit, 3);
}

void waitForEnter(std::istream& in) {
  std::string discarded;
  std::getline(in, discarded);
}

std::optional<std::string> askResultFileName(std::istream& in, std::ostream& out) {
  for (;;) {
    // The prompt is flushed so that it appears before the read waits for input.
    out << FileNameMissing << '\n' << FileNamePrompt << std::flush;
    std::string line;
    if (!std::getline(in, line))
      return std::nullopt;
    line = trimLineEnd(line);
    // Trailing blanks and tabs are removed but leading ones are kept; for example "  a.dat \t"
    // gives "  a.dat". A line that is all blanks repeats the prompt.
    const auto end = line.find_last_not_of(" \t");
    if (end != std::string::npos)
      return line.substr(0, end + 1);
  }
}

}  // namespace phantomrun
