/*
 * Tests the text the run writes as its result: fixedField and exponentField format one number into
 * a fixed width, and resultFileText lays out headers, parameters and tallies with CRLF line ends.
 * writeResultFile replaces the file on disk through a temporary file and throws std::runtime_error
 * naming the path when it cannot create it.
 */
#include "result_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>

#include "test_support.h"

namespace phantomrun {
namespace {

// The zero before the point is dropped, and a value too wide for the field fills it with
// asterisks; 99.96 rounds to 100.0, which still fits in five places.
TEST(ResultFileTest, FixedFields) {
  EXPECT_EQ(fixedField(0.1f, 6, 3), "  .100");
  EXPECT_EQ(fixedField(20.0f, 5, 1), " 20.0");
  EXPECT_EQ(fixedField(1.0f, 6, 3), " 1.000");
  EXPECT_EQ(fixedField(0.0f, 6, 3), "  .000");
  EXPECT_EQ(fixedField(0.0625f, 5, 3), " .063");  // an exact half rounds away from zero
  EXPECT_EQ(fixedField(99.96f, 5, 1), "100.0");   // rounding carries into the integer part
  EXPECT_EQ(fixedField(1000.0f, 5, 1), "*****");
  EXPECT_EQ(fixedField(-2.5f, 6, 3), "-2.500");
}

TEST(ResultFileTest, ExponentFields) {
  EXPECT_EQ(exponentField(1234.5f, 11, 4), "  .1235E+04");  // exact half rounds away from zero
  EXPECT_EQ(exponentField(0.0f, 11, 4), "  .0000E+00");
  EXPECT_EQ(exponentField(1000000.0f, 8, 1), "  .1E+07");
  EXPECT_EQ(exponentField(0.099996f, 11, 4), "  .1000E+00");  // rounding carries into the exponent
  EXPECT_EQ(exponentField(3.0e-5f, 11, 4), "  .3000E-04");
  EXPECT_EQ(exponentField(1.0f, 11, 4), "  .1000E+01");
  EXPECT_EQ(exponentField(-1.0f, 11, 4), " -.1000E+01");
  EXPECT_EQ(exponentField(1.0f, 5, 1), "*****");
}

// The file holds 9 header lines, 5 parameter lines, 2000 film lines of 20 fields of 11 characters
// each, and 200 slice lines of 200 such fields, giving 2214 lines in all.
TEST(ResultFileTest, LayoutOf2214Lines) {
  std::array<std::string, 10> header;
  for (int h = 1; h <= 9; ++h)
    header[h] = std::string(30, ' ');
  header[1] = " Constant potential           ";
  RunParameters p;
  p.leadThickness = 0.1f;
  p.phantomThickness = 10.0f;
  p.fieldSize = 30.0f;
  p.ffd = 100.0f;
  p.histories = 1.0e6f;
  auto t = std::make_unique<Tallies>();
  t->film.at(21, 2) = 1234.5f;
  // Slice lines run by kind and then by iz, so kind 2 at iz 100 is the last line.
  t->slice.at(PrimaryKind, 200, 1) = 1.0f;
  t->slice.at(ScatteredKind, 1, 100) = 2.0f;
  const auto lines = testing::splitLines(resultFileText(header, p, *t), "\r\n");
  ASSERT_EQ(lines.size(), 2214u);
  EXPECT_EQ(lines[0], header[1]);
  EXPECT_EQ(lines[8], std::string(30, ' '));  // blank headers keep their 30 blanks
  EXPECT_EQ(lines[9], " Pb thickness =   .100 mm");
  EXPECT_EQ(lines[10], " Phantom thickness =  10.0 cm");
  EXPECT_EQ(lines[11], " Field size =  30.0 cm");
  EXPECT_EQ(lines[12], " FFD = 100.0 cm");
  EXPECT_EQ(lines[13], " History =   .1E+07 photons");
  for (int n = 14; n < 2014; ++n)
    ASSERT_EQ(lines[n].size(), 220u) << n;
  for (int n = 2014; n < 2214; ++n)
    ASSERT_EQ(lines[n].size(), 2200u) << n;
  // Film cell [21][2]: second group of ten lines (iy = 2), line 2 (ix 21..40), first field.
  EXPECT_EQ(lines[14 + 10 + 1].substr(0, 11), "  .1235E+04");
  EXPECT_EQ(lines[14].substr(0, 11), "  .0000E+00");
  EXPECT_EQ(lines[2014].substr(199 * 11), "  .1000E+01");  // kind 1, iz = 1, ix = 200
  EXPECT_EQ(lines[2213].substr(0, 11), "  .2000E+01");     // kind 2, iz = 100, ix = 1
}

// The earlier content makes this a replacement of an existing file, and a count of one entry shows
// that no temporary file was left.
TEST(ResultFileTest, WritesThroughATemporaryFileAndReportsFailures) {
  testing::ScratchDirectory dir;
  std::array<std::string, 10> header;
  RunParameters p;
  p.histories = 1.0f;
  auto t = std::make_unique<Tallies>();
  const std::string name = dir.file("result.txt");
  testing::writeFile(name, "earlier result");
  writeResultFile(name, header, p, *t);
  EXPECT_EQ(testing::readFile(name), resultFileText(header, p, *t));  // replaced whole
  // Only the result is left in the directory, no temporary file.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path)) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 1);

  // Without a throw, ADD_FAILURE marks the test as failed; other exception types escape and also
  // fail it.
  try {
    writeResultFile(dir.file("missing/result.txt"), header, p, *t);
    ADD_FAILURE() << "wrote into a missing directory";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find("cannot create '"), std::string::npos);
    EXPECT_NE(std::string(error.what()).find("missing/result.txt"), std::string::npos);
  }
}

}  // namespace
}  // namespace phantomrun
