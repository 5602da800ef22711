// Material attenuation files: reading, content checks and conversion to the calculator grid.
#include "engine/material_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "testing/engine/test_support.h"

namespace engine::testing {
namespace {

struct Row {
  double energy, total;
};

// One energy row in the fixed columns of the format; the total is split 1:2:7 into the
// coherent, incoherent and photoelectric coefficients.
std::string RowText(double energy, double total) {
  char line[128];
  std::snprintf(line, sizeof line, "%9.3E%10.3E%10.3E%10.3E%10.3E%10.3E\r\n", energy, 0.1 * total,
                0.2 * total, 0.7 * total, 1.0, 2.0);
  return line;
}

std::string FileText(const std::string& name, const std::string& density,
                     const std::vector<Row>& rows, int announced = -1) {
  std::string text = name + "\r\n" + density + "\r\n" +
                     std::to_string(announced < 0 ? rows.size() : announced) + "\r\n";
  for (const Row& r : rows)
    text += RowText(r.energy, r.total);
  return text;
}

// An absorption edge at 9.5 keV given as two rows of the same energy.
const std::vector<Row> kEdgeRows = {{0.001, 4000}, {0.005, 300}, {0.008, 80}, {0.0095, 50},
                                    {0.0095, 400}, {0.012, 250}, {0.05, 2},   {0.2, 0.2}};

class MaterialFileTest : public ScratchDirectory {
 protected:
  MaterialFile Read(const std::string& text) {
    WriteFile("Test.mix", text);
    const Outcome<MaterialFile> m = ReadMaterialFile("Test.mix");
    EXPECT_TRUE(m) << Message(m.Problem());
    return m ? m.Value() : MaterialFile{};
  }
  static double LogLog(const MaterialRow& a, const MaterialRow& b, double e) {
    const double q = (std::log(e) - std::log(a.Energy)) / (std::log(b.Energy) - std::log(a.Energy));
    return std::exp(std::log(a.Total) + q * (std::log(b.Total) - std::log(a.Total)));
  }
};

TEST_F(MaterialFileTest, ReadsNameDensityAndRows) {
  const MaterialFile m = Read(FileText(" Edge material, 31 characters  ", "2.0", kEdgeRows));
  EXPECT_EQ(m.Name, " Edge material, 31 characters  ");
  EXPECT_EQ(m.Density, 2.0);
  ASSERT_EQ(m.RowCount, 8);
  EXPECT_EQ(m.Rows[4].Energy, 0.0095);
  EXPECT_EQ(m.Rows[4].Total, (m.Rows[4].Coherent + m.Rows[4].Incoherent) + m.Rows[4].Photoelectric);
  const Outcome<std::string> name = ReadMaterialName("Test.mix");
  ASSERT_TRUE(name);
  EXPECT_EQ(name.Value(), m.Name);
}

TEST_F(MaterialFileTest, InterpolatesLogLogWithoutCrossingTheEdge) {
  const MaterialFile m = Read(FileText("Edge", "2.0", kEdgeRows));
  const GridArray a = OptionalFilterAttenuation(m);
  const auto& r = m.Rows;
  // A tabulated energy is the lower row: 8 keV gives row 3's value.
  EXPECT_NEAR(a[16], 2.0 * r[3].Total, 1e-12 * r[3].Total);
  // Below the edge the first edge row is the upper row, above it the second is the lower row.
  EXPECT_DOUBLE_EQ(a[18], 2.0 * LogLog(r[3], r[4], 0.009));
  EXPECT_DOUBLE_EQ(a[20], 2.0 * LogLog(r[5], r[6], 0.010));
  EXPECT_DOUBLE_EQ(a[300], 2.0 * LogLog(r[7], r[8], 0.150));
  // The first energy is exactly 0.001 MeV: the 1 keV point uses rows 1 and 2.
  EXPECT_NEAR(a[2], 2.0 * r[1].Total, 1e-12 * r[1].Total);
  // Odd bins are the arithmetic mean of their even neighbours; bin 1 takes the 1 keV value.
  EXPECT_EQ(a[1], a[2]);
  EXPECT_EQ(a[3], 0.5 * (a[2] + a[4]));
  EXPECT_EQ(a[299], 0.5 * (a[298] + a[300]));
  EXPECT_EQ(a[0], 0.0);

  for (double v : OptionalFilterAttenuation(Read(FileText("Nothing", "0", kEdgeRows))))
    ASSERT_EQ(v, 0.0);
}

TEST_F(MaterialFileTest, BrokenFilesAreRejectedNamingFileAndLine) {
  std::vector<Row> first_too_high = kEdgeRows;
  first_too_high[0].energy = 0.0011;
  std::vector<Row> last_too_low = kEdgeRows;
  last_too_low[7].energy = 0.15;
  std::vector<Row> decreasing = kEdgeRows;
  decreasing[5].energy = 0.009;
  std::vector<Row> zero_value = kEdgeRows;
  zero_value[2].total = 0.0;
  std::vector<Row> negative_energy = kEdgeRows;
  negative_energy[0].energy = -0.001;
  std::string not_a_number = FileText("Bad", "2.0", kEdgeRows);
  not_a_number.replace(not_a_number.find("5.000E-03"), 9, "5.000Q-03");
  std::vector<Row> many(111, Row{0.001, 1.0});

  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {FileText("Bad", "2.0", kEdgeRows, 9), "Bad.mix: announces 9 energy rows but ends in row 9"},
      {FileText("Bad", "2.0", many), "Bad.mix, line 3: the number of energy rows"},
      {FileText("Bad", "2.0", kEdgeRows, 1), "Bad.mix, line 3: the number of energy rows"},
      {FileText("Bad", "2.5.1", kEdgeRows), "Bad.mix, line 2: the density '2.5.1'"},
      {FileText("Bad", "-1", kEdgeRows), "Bad.mix, line 2: the density is negative"},
      {FileText("Bad", "2.0", first_too_high), "Bad.mix, line 4: the first energy"},
      {FileText("Bad", "2.0", last_too_low), "Bad.mix, line 11: the last energy"},
      {FileText("Bad", "2.0", decreasing), "Bad.mix, line 9: the energy decreases"},
      {FileText("Bad", "2.0", zero_value), "Bad.mix, line 6: the coherent coefficient must be"},
      {FileText("Bad", "2.0", negative_energy), "Bad.mix, line 4: the energy must be"},
      {not_a_number, "Bad.mix, line 5: the energy of energy row 2 '5.000Q-03' is not a number"},
      {"", "Bad.mix: the file is empty"},
  };
  for (const auto& c : cases) {
    WriteFile("Bad.mix", c.text);
    const Outcome<MaterialFile> m = ReadMaterialFile("Bad.mix");
    ASSERT_FALSE(m) << c.message;
    const std::string error = Message(m.Problem());
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
  const Outcome<MaterialFile> m = ReadMaterialFile("Missing.ele");
  ASSERT_FALSE(m);
  // The message's first line names the file; the failure also says where it was looked for.
  const std::string message = Message(m.Problem());
  EXPECT_EQ(message.substr(0, message.find('\n')), "Missing.ele: cannot be opened");
  EXPECT_EQ(m.Problem().LookedIn, std::filesystem::current_path().string());
  EXPECT_FALSE(ReadMaterialName("Missing.ele"));
}

}  // namespace
}  // namespace engine::testing
