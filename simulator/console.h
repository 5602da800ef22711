// The console side of a run: the fixed lines the user sees, the time and progress lines, the
// clock, the waits for Enter and the encoding of the Japanese lines for the console.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace phantomrun {

// The Japanese lines are kept in UTF-8 and converted for a console that expects Shift_JIS.
enum class ConsoleEncoding { Utf8, ShiftJis };

// UTF-8 when the locale's character set (LANG, LC_ALL, LC_CTYPE) is UTF-8, else Shift_JIS.
// Call after setlocale(LC_CTYPE, "").
ConsoleEncoding consoleEncoding();

// A UTF-8 text in the console's encoding (code page 932 through the C library's converter).
// When the converter is unavailable the text stays in UTF-8.
std::string consoleText(std::string_view utf8, ConsoleEncoding encoding);

// Lines 1-11: the bilingual banner up to the request to press Enter.
std::vector<std::string> bannerLines(ConsoleEncoding encoding);
// Lines 21-26: the closing message up to the second request to press Enter.
std::vector<std::string> closingLines(ConsoleEncoding encoding);

inline constexpr std::string_view BlankLine = " ";
inline constexpr std::string_view SimulationTitle = " <<< Monte Carlo Simulation >>>";
inline constexpr std::string_view StopLine = "Stop - Program terminated.";
inline constexpr std::string_view FileNameMissing =
    "File name missing or blank - please enter file name";
inline constexpr std::string_view FileNamePrompt = "UNIT 1? ";

// Local time of day; the hundredths are kept but never shown.
struct ClockTime {
  int32_t hour = 0, minute = 0, second = 0, hundredths = 0;
};
ClockTime readClock();

// An integer right-aligned in `width` characters, padded with blanks; asterisks when too wide.
std::string integerField(int64_t value, int width);

// " Start time = 9: 5: 7" style lines; `label` is " Start time =" or " Finish time =".
std::string timeLine(std::string_view label, const ClockTime& time);
inline constexpr std::string_view StartTimeLabel = " Start time =";
inline constexpr std::string_view FinishTimeLabel = " Finish time =";

// " *   2 / 201": the bin being simulated and the bin limit.
std::string progressLine(int32_t ib, int32_t binLimit);

// Waits for one line of input and discards it. End of input counts as Enter, so that runs
// without a keyboard (scripts, CI) never hang.
void waitForEnter(std::istream& in);

// Asks for a result file name until a non-blank one is typed. Returns nothing when the input
// ends first.
std::optional<std::string> askResultFileName(std::istream& in, std::ostream& out);

}  // namespace phantomrun
