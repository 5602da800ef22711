/*
 * Parses the text of a result file into ResultData, checking every line against the result layout
 * constants as it goes. The order is: header lines of exact length, parameter lines with fixed
 * prefix and suffix around one number field, then the film rows, then the primary and scattered
 * slice rows. parseField checks a fixed-width field's form before from_chars reads it, and
 * readTallyLine applies it to a whole line of tally fields. Any mismatch throws ResultFormatError
 * with the 1-based line number; readResultFile loads a file's bytes and turns that error into a
 * std::runtime_error naming the path.
 */
#include "result_reader.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace phantomview {

namespace {

namespace layout = common::result_layout;

// Accepts only the ASCII digits 0 to 9, whatever the locale.
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

bool allDigits(std::string_view text) {
  for (char c : text) {
    if (!isDigit(c))
      return false;
  }
  // Empty text counts as all digits, which lets a fixed field such as ".5" have no digits before
  // the point.
  return true;
}

// The number in a right-aligned field, or a message saying what is wrong with it. A fixed field
// is [-]digits.decimals without a digit before the point when the integer part is 0; an exponent
// field is [-].mantissaE(+|-)dd.
std::string parseField(std::string_view field, int digits, bool exponent, double& value) {
  const std::string shown = "'" + std::string(field) + "'";
  // Asterisks are checked before anything else, so an overflowed field gets its own message rather
  // than a format complaint.
  if (field.find('*') != std::string_view::npos)
    return "the field " + shown + " holds asterisks: the value did not fit its field";
  // Fields are right-aligned, so leading blanks are padding; a trailing blank fails the form
  // checks below.
  const std::size_t start = field.find_first_not_of(' ');
  if (start == std::string_view::npos)
    return "the field " + shown + " is blank";
  std::string_view number = field.substr(start);
  std::string_view body = number;
  // The minus sign is removed only for the form check; `number` keeps it for from_chars.
  if (!body.empty() && body.front() == '-')
    body.remove_prefix(1);
  bool ok;
  if (exponent) {
    const auto n = static_cast<std::size_t>(digits);
    // The body is a point, n mantissa digits, E, a sign and exactly two exponent digits, so its
    // length is n + 5. With 4 digits, ".1235E+04" has 9 characters.
    ok = body.size() == n + 5 && body[0] == '.' && allDigits(body.substr(1, n)) &&
         body[n + 1] == 'E' && (body[n + 2] == '+' || body[n + 2] == '-') &&
         allDigits(body.substr(n + 3));
  } else {
    // A point is required, with any count of digits before it (none included) and exactly `digits`
    // after it. With 1 decimal, "12.5" passes, while "12.50" and "12" fail.
    const std::size_t point = body.find('.');
    ok = point != std::string_view::npos && allDigits(body.substr(0, point)) &&
         body.size() - point - 1 == static_cast<std::size_t>(digits) &&
         allDigits(body.substr(point + 1));
  }
  if (!ok) {
    return "the field " + shown + " is not a number of the form " +
           (exponent ? "'.1235E+04'" : "'12.5'") + " with " + std::to_string(digits) +
           (exponent ? " mantissa digit(s)" : " decimal(s)");
  }
  // from_chars reads "." as the decimal point whatever the process locale is.
  const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
  // The field must also be read to its last character.
  if (result.ec != std::errc() || result.ptr != number.data() + number.size())
    return "the field " + shown + " is not a readable number";
  // An empty message means the field was read into `value`.
  return {};
}

// Splits the text into lines, each without its CR LF or LF. A text that ends with a line end
// has no empty last line.
std::vector<std::string_view> splitLines(std::string_view text) {
  // The lines are views into `text`, so `text` must outlive them; parseResultText copies what it
  // keeps.
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
    if (end == std::string_view::npos)
      end = text.size();
    std::string_view line = text.substr(start, end - start);
    // A CR is removed only before an LF. "a\r\nb\n" gives "a" and "b", and "a\n\n" gives "a" and
    // "".
    if (!line.empty() && line.back() == '\r' && end < text.size())
      line.remove_suffix(1);
    lines.push_back(line);
    start = next;
  }
  return lines;
}

void requireLength(std::string_view line, int lineNumber, std::size_t length,
                   const std::string& what) {
  // The length must match exactly; a longer line is refused as well as a shorter one.
  if (line.size() != length) {
    throw ResultFormatError(lineNumber, "expected " + what + " of " + std::to_string(length) +
                                            " characters, found " + std::to_string(line.size()));
  }
}

// Reads `count` tally fields of 11 characters from one line into `out`, in order.
void readTallyLine(std::string_view line, int lineNumber, int count, double* out) {
  constexpr int width = layout::kCellWidth;
  // The fields have no separators, so a line holds exactly count × width characters.
  requireLength(
      line, lineNumber, static_cast<std::size_t>(count) * width,
      std::to_string(count) + " fields of " + std::to_string(width) + " characters, a line");
  for (int k = 0; k < count; ++k) {
    // The fields go into out[0..count−1]. The callers point `out` into a vector where consecutive
    // x cells of one row lie side by side.
    const std::string problem = parseField(line.substr(static_cast<std::size_t>(k) * width, width),
                                           layout::kCellMantissaDigits, true, out[k]);
    if (!problem.empty()) {
      // Columns are 1-based: field 1 spans columns 1 to width.
      throw ResultFormatError(lineNumber, "field " + std::to_string(k + 1) + " (columns " +
                                              std::to_string(k * width + 1) + "-" +
                                              std::to_string((k + 1) * width) + "): " + problem);
    }
  }
}

}  // namespace

// The message starts with "line N: ", which readResultFile passes on inside its own message.
ResultFormatError::ResultFormatError(int line, const std::string& problem)
    : std::runtime_error("line " + std::to_string(line) + ": " + problem), line_(line) {}

ResultData parseResultText(std::string_view text) {
  const std::vector<std::string_view> lines = splitLines(text);
  // Lines are checked in order, so that a file of another kind is refused at its first line
  // that does not fit, and a truncated one where it ends.
  const auto line = [&](int number) {
    // `number` is 1-based; a line past the end means the text is truncated.
    if (number > static_cast<int>(lines.size())) {
      throw ResultFormatError(number, "the file ends after " + std::to_string(lines.size()) +
                                          " lines; a result file has " +
                                          std::to_string(ResultLineCount));
    }
    return lines[static_cast<std::size_t>(number - 1)];
  };

  ResultData data;
  for (int h = 0; h < HeaderLineCount; ++h) {
    requireLength(line(h + 1), h + 1, HeaderBytes, "a spectrum header text");
    data.headers[h] = std::string(line(h + 1));
  }

  // The order of these targets must match the order of layout::kParameterLines.
  std::array<double*, layout::kParameterCount> targets = {
      &data.leadThicknessMm, &data.phantomThicknessCm, &data.fieldSizeCm, &data.ffdCm,
      &data.histories};
  for (int p = 0; p < layout::kParameterCount; ++p) {
    const layout::ParameterLine& form = layout::kParameterLines[p];
    const int lineNumber = layout::kFirstParameterLine + p;
    const std::string_view content = line(lineNumber);
    const std::string_view prefix = form.Prefix;
    const std::string_view suffix = form.Suffix;
    const std::string expected =
        "'" + std::string(prefix) + std::string(form.Width, '#') + std::string(suffix) + "'";
    // The prefix and suffix must match exactly, and the total length fixes the width of the number
    // field between them.
    if (content.size() != prefix.size() + form.Width + suffix.size() ||
        !content.starts_with(prefix) || !content.ends_with(suffix)) {
      throw ResultFormatError(lineNumber, "expected a run parameter line of the form " + expected +
                                              ", found '" + std::string(content) + "'");
    }
    const std::string problem = parseField(content.substr(prefix.size(), form.Width), form.Digits,
                                           form.Exponent, *targets[p]);
    if (!problem.empty())
      throw ResultFormatError(lineNumber, problem);
  }
  // Every tally is divided by the number of histories; a file without any is of no use.
  if (!(data.histories > 0.0)) {
    // The error points to the last parameter line, which is the line that fills `histories`.
    throw ResultFormatError(layout::kFirstParameterLine + layout::kParameterCount - 1,
                            "the number of histories must be above 0 to scale the tallies");
  }

  for (int iy = 1; iy <= FilmBins; ++iy) {
    for (int m = 0; m < layout::kFilmLinesPerRow; ++m) {
      // A film row takes kFilmLinesPerRow lines; line m of row iy starts at x cell m ×
      // kFilmCellsPerLine + 1.
      const int lineNumber = layout::kFirstFilmLine + (iy - 1) * layout::kFilmLinesPerRow + m;
      readTallyLine(line(lineNumber), lineNumber, layout::kFilmCellsPerLine,
                    &data.filmAt(m * layout::kFilmCellsPerLine + 1, iy));
    }
  }
  for (int iz = 1; iz <= DepthBins; ++iz) {
    const int lineNumber = layout::kFirstPrimaryLine + iz - 1;
    // A slice row takes one line holding all FilmBins x cells of depth iz.
    readTallyLine(line(lineNumber), lineNumber, FilmBins, &data.sliceAt(PrimaryKind, 1, iz));
  }
  for (int iz = 1; iz <= DepthBins; ++iz) {
    const int lineNumber = layout::kFirstScatteredLine + iz - 1;
    readTallyLine(line(lineNumber), lineNumber, FilmBins, &data.sliceAt(ScatteredKind, 1, iz));
  }
  // Extra lines are refused only after every required line is read. A final line end adds no line,
  // but a blank line after it does and is refused.
  if (lines.size() > static_cast<std::size_t>(ResultLineCount)) {
    throw ResultFormatError(ResultLineCount + 1, "unexpected text after the last of the " +
                                                     std::to_string(ResultLineCount) +
                                                     " lines of a result file");
  }
  return data;
}

ResultData readResultFile(const std::string& path) {
  // A directory gets its own message rather than an open or read failure.
  if (std::filesystem::is_directory(path))
    throw std::runtime_error("'" + path + "' is a directory, not a result file");
  // Binary mode hands CR LF line ends to splitLines unchanged.
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw std::runtime_error("cannot open result file '" + path + "'");
  std::ostringstream contents;
  contents << in.rdbuf();
  if (in.bad())
    throw std::runtime_error("cannot read result file '" + path + "'");
  try {
    return parseResultText(contents.str());
  } catch (const ResultFormatError& error) {
    throw std::runtime_error("'" + path + "' is not a phantomrun result file: " + error.what());
  }
}

}  // namespace phantomview
