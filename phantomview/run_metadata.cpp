/*
 * Turns a RunDescription into three lines of text (beam, geometry and run) and into CSV comment
 * lines. Spectrum header lines are trimmed of blanks. The first six describe the tube and are
 * always kept; later ones are kept only when they name a filled filter slot. Thicknesses, field
 * and FFD are printed with fixed decimals. The run line joins the history count, the generator and
 * seed, the program and times, and the source files.
 */
#include "run_metadata.h"

#include "number_text.h"

namespace phantomview {

namespace {

// Header lines 1 to 6 describe the tube and its filtration, 7 to 9 the optional filters.
constexpr std::size_t OptionalFilterLines = 6;

// Only spaces are stripped, not tabs; a line of blanks gives an empty string, which describeRun
// then skips.
std::string trimmed(const std::string& s) {
  const std::size_t begin = s.find_first_not_of(' ');
  if (begin == std::string::npos)
    return {};
  // The length runs from the first to the last non-blank inclusive: "  ab " gives begin 2, last 3,
  // so 2 characters.
  return s.substr(begin, s.find_last_not_of(' ') - begin + 1);
}

// The separator goes only between parts, so {"a", "b"} with ", " gives "a, b" and no parts give
// "".
std::string joined(const std::vector<std::string>& parts, const std::string& separator) {
  std::string text;
  for (const std::string& part : parts)
    text += (text.empty() ? "" : separator) + part;
  return text;
}

}  // namespace

bool isEmptyFilterLine(const std::string& line) {
  const std::size_t equals = line.find('=');
  if (equals == std::string::npos)
    return false;
  const std::size_t colon = line.find(" : ", equals);
  if (colon == std::string::npos)
    return false;
  // In "=  : 0 mm" the first non-blank after "=" is the colon, which lies past where " : " starts,
  // so the slot is empty; in "= Gd : 0.1 mm" the "G" comes first, so it is not. A line lacking "="
  // or " : " counts as filled.
  return line.find_first_not_of(' ', equals + 1) >= colon;
}

std::vector<std::string> describeRun(const RunDescription& run) {
  std::vector<std::string> tube, filters;
  // h counts the original header positions, so a skipped blank line still uses up one of the six
  // tube positions.
  for (std::size_t h = 0; h < run.header.size(); ++h) {
    const std::string line = trimmed(run.header[h]);
    if (line.empty())
      continue;
    if (h < OptionalFilterLines)
      tube.push_back(line);
    else if (!isEmptyFilterLine(line))
      filters.push_back(line);
  }
  std::string beam =
      "Beam: " + (tube.empty() ? std::string("(no spectrum header)") : joined(tube, ", "));
  beam += "; optional filters: " + (filters.empty() ? std::string("none") : joined(filters, ", "));
  if (run.headerCut)
    beam += " (header lines as cut to 30 bytes in the result file)";

  const std::string geometry = "Geometry: lead " + formatFixed(run.leadThicknessMm, 3) +
                               " mm over x \u2265 20 cm, water phantom " +
                               formatFixed(run.phantomThicknessCm, 1) + " cm, field " +
                               formatFixed(run.fieldSizeCm, 1) + " cm at the film, FFD " +
                               formatFixed(run.ffdCm, 1) + " cm";

  std::string histories;
  // The simulated count is shown when known, with the recorded (requested) count beside it;
  // otherwise only the recorded count is shown.
  if (run.historiesSimulated) {
    histories = std::to_string(*run.historiesSimulated) + " histories simulated (" +
                formatNumber(run.historiesRecorded) + " requested)";
  } else {
    histories = formatNumber(run.historiesRecorded) + " histories";
  }
  std::string generator;
  if (run.generator.empty())
    generator = "generator not recorded";
  else
    generator = "generator " + run.generator +
                (run.seed ? ", seed " + std::to_string(*run.seed) : std::string(", no seed"));
  std::string made;
  if (!run.programVersion.empty())
    made += "; phantomrun " + run.programVersion;
  // The end time is appended whenever a start time exists, even if it is empty.
  if (!run.startTime.empty())
    made += ", " + run.startTime + " to " + run.endTime;
  const std::string files =
      run.companionName.empty()
          ? "; from " + run.resultName + " alone (no companion file: no uncertainties)"
          : "; from " + run.resultName + " and " + run.companionName;
  return {beam, geometry, "Run: " + histories + ", " + generator + made + files};
}

std::string csvComment(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines)
    text += "# " + line + "\n";
  return text;
}

}  // namespace phantomview
