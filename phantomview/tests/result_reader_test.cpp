/*
 * Checks the reader of result files by round trips: a ResultData with a distinct value in every
 * cell is turned into file text by resultText, parsed back by parseResultText and compared field
 * by field. Good text is then spoiled one line at a time, and each spoiled text must raise a
 * ResultFormatError that names the broken line and says what is wrong. The file-level
 * readResultFile must name the path in its errors. withLine and lineOf work on CR LF text, which
 * resultText writes.
 */
#include "result_reader.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>
#include <cstdio>

#include <filesystem>
#include <fstream>
#include <functional>

#include "result_text.h"

namespace phantomview {
namespace {

using testing::exponentField;
using testing::plainResult;
using testing::resultText;

// m x 10^e with a 4-digit m: exact in the file's 4-digit mantissa, and different in every cell,
// so that a value read into the wrong cell or the wrong map cannot go unnoticed.
double cellValue(int offset, int column, int row) {
  // m stays four digits: 1000 + (0..199) + 200 * (0..39) is at most 8999. For column 200, row 1,
  // offset 0 it is m 1199 and e -2, so 11.99, the value checked for filmAt(200, 1) below.
  const int m = 1000 + (column - 1) + FilmBins * ((row - 1 + offset) % 40);
  const int e = (row - 1 + offset) / 40 - 2;
  // A negative exponent divides by an exact power of ten instead of multiplying by an inexact one
  // such as 0.01, so the double is the nearest to the decimal the file holds, and exact comparison
  // after parsing works.
  return e < 0 ? m / std::pow(10.0, -e) : m * std::pow(10.0, e);
}

ResultData distinctResult() {
  ResultData d = plainResult();
  // Thirty characters, the header width the reader demands (a 29-character header is refused
  // below).
  d.headers[0] = "  80kV 3phase  Al 2.5mm       ";  // blanks inside and at the end are kept
  d.leadThicknessMm = 0.1;
  d.phantomThicknessCm = 20.0;
  d.fieldSizeCm = 35.5;
  d.ffdCm = 120.0;
  d.histories = 2e5;
  for (int iy = 1; iy <= FilmBins; ++iy) {
    for (int ix = 1; ix <= FilmBins; ++ix)
      d.filmAt(ix, iy) = cellValue(0, ix, iy);
  }
  for (int iz = 1; iz <= DepthBins; ++iz) {
    for (int ix = 1; ix <= FilmBins; ++ix) {
      d.sliceAt(PrimaryKind, ix, iz) = cellValue(3, ix, iz);
      d.sliceAt(ScatteredKind, ix, iz) = cellValue(7, ix, iz);
    }
  }
  return d;
}

TEST(ResultTextHelper, WritesTheFieldsOfTheFileLayout) {
  // Mantissas have no leading digit and are rounded: .12345 becomes .1235 in the 4-digit field.
  EXPECT_EQ(exponentField(1234.5, 11, 4), "  .1235E+04");
  EXPECT_EQ(exponentField(0.0, 11, 4), "  .0000E+00");
  EXPECT_EQ(exponentField(1e6, 8, 1), "  .1E+07");
  // Rounding 0.99995E-01 to four digits carries into a fifth, so the field renormalises to
  // .1000E+00.
  EXPECT_EQ(exponentField(0.099995, 11, 4), "  .1000E+00");
  EXPECT_EQ(testing::fixedField(0.1, 6, 3), "  .100");
  EXPECT_EQ(testing::fixedField(20.0, 5, 1), " 20.0");
}

TEST(ResultReader, ReadsEveryValueBackIntoItsCell) {
  const ResultData written = distinctResult();
  const std::string text = resultText(written);
  // Every line, the last included, ends with a line feed, so the line feeds count the lines.
  ASSERT_EQ(std::count(text.begin(), text.end(), '\n'), ResultLineCount);

  const ResultData read = parseResultText(text);
  EXPECT_EQ(read.headers, written.headers);
  EXPECT_DOUBLE_EQ(read.leadThicknessMm, 0.1);
  EXPECT_DOUBLE_EQ(read.phantomThicknessCm, 20.0);
  EXPECT_DOUBLE_EQ(read.fieldSizeCm, 35.5);
  EXPECT_DOUBLE_EQ(read.ffdCm, 120.0);
  EXPECT_DOUBLE_EQ(read.histories, 2e5);
  // Whole maps compare exactly, which relies on cellValue's values being representable in the
  // file's mantissa.
  EXPECT_EQ(read.film, written.film);
  EXPECT_EQ(read.primary, written.primary);
  EXPECT_EQ(read.scattered, written.scattered);
  // Spot checks of the cell order: film line 15 holds ix 1..20 of row iy 1, line 24 ix
  // 181..200; the slice lines hold one depth each.
  EXPECT_DOUBLE_EQ(read.filmAt(200, 1), 11.99);
  EXPECT_DOUBLE_EQ(read.filmAt(1, 41), 100.0);
  EXPECT_DOUBLE_EQ(read.sliceAt(ScatteredKind, 5, 1), cellValue(7, 5, 1));
}

TEST(ResultReader, AcceptsBareLineFeedsAndAMissingLastLineEnd) {
  const ResultData written = distinctResult();
  std::string text = resultText(written);
  std::string unix;
  for (char c : text) {
    if (c != '\r')
      unix += c;
  }
  // Drops the final line feed, so the last line has no line end at all.
  unix.pop_back();
  const ResultData read = parseResultText(unix);
  EXPECT_EQ(read.scattered, written.scattered);
  EXPECT_EQ(read.headers, written.headers);
}

// Replaces the line of the given 1-based number (without its line end).
std::string withLine(const std::string& text, int number, const std::string& line) {
  // Steps over line feeds to the start of the requested line; the line's own "\r\n" stays in the
  // result, so only the content is replaced.
  std::size_t start = 0;
  for (int n = 1; n < number; ++n)
    start = text.find('\n', start) + 1;
  const std::size_t end = text.find("\r\n", start);
  return text.substr(0, start) + line + text.substr(end);
}

// Returns the content of a 1-based line without its CR LF.
std::string lineOf(const std::string& text, int number) {
  std::size_t start = 0;
  for (int n = 1; n < number; ++n)
    start = text.find('\n', start) + 1;
  return text.substr(start, text.find("\r\n", start) - start);
}

// One spoiled file: what names it in the trace, alter turns good text into it, line and saying are
// the line number and message fragment the error must carry.
struct BadFile {
  const char* what;
  std::function<std::string(const std::string&)> alter;
  int line;
  const char* saying;
};

TEST(ResultReader, RefusesTextThatIsNotAResultFileNamingTheLine) {
  const std::string good = resultText(distinctResult());
  // Searching back from three characters before the end skips the final CR LF, finding the line
  // feed that ends the next-to-last line; one past it is where the last line starts.
  const std::size_t lastLine = good.rfind('\n', good.size() - 3) + 1;
  const std::vector<BadFile> cases = {
      {"empty file", [](const std::string&) { return std::string(); }, 1, "ends after 0 lines"},
      {"spectrum exchange file: nine headers, then bins",
       [](const std::string& t) {
         return t.substr(0, 9 * 32) + "0000.5  0.00000\r\n0001.0  0.00000\r\n";
       },
       10, "run parameter line of the form ' Pb thickness = ######"},
      {"last line missing", [&](const std::string& t) { return t.substr(0, lastLine); },
       ResultLineCount, "ends after 2213 lines"},
      {"cut inside the last line",
       [&](const std::string& t) { return t.substr(0, lastLine + 1000); }, ResultLineCount,
       "200 fields of 11 characters"},
      {"a line too many", [](const std::string& t) { return t + "\r\n"; }, ResultLineCount + 1,
       "after the last"},
      {"header of 29 bytes",
       [](const std::string& t) { return withLine(t, 3, std::string(29, ' ')); }, 3, "30"},
      {"altered parameter label",
       [](const std::string& t) { return withLine(t, 10, " Pb thickness: .100 mm"); }, 10,
       " Pb thickness = ######"},
      {"parameter that is not a number",
       [](const std::string& t) { return withLine(t, 11, " Phantom thickness =  2x.0 cm"); }, 11,
       "' 2x.0'"},
      {"parameter with two decimals",
       [](const std::string& t) { return withLine(t, 13, " FFD = 20.00 cm"); }, 13, "1 decimal"},
      {"parameter too wide for its field",
       [](const std::string& t) { return withLine(t, 12, " Field size = ***** cm"); }, 12,
       "asterisks"},
      {"no histories",
       [](const std::string& t) { return withLine(t, 14, " History =   .0E+00 photons"); }, 14,
       "above 0"},
      {"film line one character short",
       [](const std::string& t) { return withLine(t, 15, lineOf(t, 15).substr(1)); }, 15,
       "found 219"},
      {"letter inside a slice field",
       [](const std::string& t) {
         std::string line = lineOf(t, 2015);
         // Field 37 starts at offset 11 * 36 = 396, columns 397 to 407 counted from 1; the letter
         // goes four characters inside it.
         line[11 * 36 + 4] = 'x';
         return withLine(t, 2015, line);
       },
       2015, "field 37 (columns 397-407)"},
      {"exponent without sign",
       [](const std::string& t) {
         // The last line, whose first field gets an exponent with no sign.
         std::string line = lineOf(t, 2214);
         line.replace(0, 11, "  .1235E004");
         return withLine(t, 2214, line);
       },
       2214, "field 1 "},
  };
  // Each case must be refused, by a ResultFormatError whose line and message both name the
  // expected line.
  for (const BadFile& bad : cases) {
    SCOPED_TRACE(bad.what);
    try {
      parseResultText(bad.alter(good));
      ADD_FAILURE() << "accepted";
    } catch (const ResultFormatError& error) {
      EXPECT_EQ(error.line(), bad.line);
      EXPECT_NE(std::string(error.what()).find(bad.saying), std::string::npos) << error.what();
      EXPECT_TRUE(std::string(error.what()).starts_with("line " + std::to_string(bad.line)));
    }
  }
}

TEST(ResultReader, NamesTheFileInItsErrors) {
  // The process id in the folder name keeps concurrent runs of this test apart.
  const auto dir = std::filesystem::temp_directory_path() /
                   ("phantomview_reader_test_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string missing = (dir / "absent.dat").string();
  const std::string truncated = (dir / "short.dat").string();
  std::ofstream(truncated, std::ios::binary) << "only one line\r\n";
  for (const std::string& path : {missing, truncated}) {
    try {
      readResultFile(path);
      ADD_FAILURE() << path << " accepted";
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
    }
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace phantomview
