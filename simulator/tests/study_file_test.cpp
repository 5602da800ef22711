// The study file: every refusal names the key and where it was written before any work, --set
// overrides keys, and the shipped examples read; the CSV spectrum's two ways of stating energies.
#include <gtest/gtest.h>

#include <cmath>

#include "input_data.h"
#include "study_file.h"
#include "study_inputs.h"

namespace phantomrun::study {
namespace {

// A small valid study; each case below adds or replaces a few lines.
const std::string Base = R"(
[run]
histories = 1000
[source]
spectrum = "mono"
energy_kev = 60.0
source_to_receptor_cm = 100.0
field_width_cm = 10.0
field_height_cm = 10.0
[slab]
thickness_cm = 10.0
)";

// Returns the StudyFileError message, or "(accepted)" when parsing succeeds, so such a case fails
// its substring check instead of passing; the fourth argument is passed empty.
std::string failure(const std::string& text, const std::vector<std::string>& overrides = {}) {
  try {
    parseStudy(text, "s.toml", overrides, "");
  } catch (const StudyFileError& e) {
    return e.what();
  }
  return "(accepted)";
}

TEST(StudyFile, RefusesWithTheKeyAndItsLine) {
  struct Case {
    std::string extra;
    std::string message;
  };
  // Base has 11 lines (a leading blank line); appended lines start at 12.
  const Case cases[] = {
      {"[receptor]\ncolour = 3\n", "s.toml, line 13: receptor.colour: unknown key"},
      {"[slabs]\nthickness_cm = 3\n", "s.toml, line 13: slabs.thickness_cm: unknown key"},
      {"[receptor]\nwidth_cm = \"wide\"\n", "line 13: receptor.width_cm: must be a number"},
      {"[receptor]\npixel_cm = 0\n", "line 13: receptor.pixel_cm: 0 cm is out of range"},
      {"[receptor]\nwidth_cm = 20,5\n", "s.toml, line 13: a number with a decimal comma"},
      {"[receptor]\nwidth_cm = \"20,5\"\n", "receptor.width_cm: '20,5' has a decimal comma"},
      {"[lead]\ncover = \"some\"\n", "lead.cover: 'some' is not one of \"none\", \"half\""},
      {"[lead]\ncover = \"none\"\nthickness_mm = 2\n",
       "line 14: lead.thickness_mm: lead.cover is \"none\""},
      {"[[voi]]\nname = \"deep\"\nx_cm = [-1, 1]\ny_cm = [-1, 1]\ndepth_cm = [9, 11]\n",
       "line 13: voi.deep: the box (x -1 to 1 cm, y -1 to 1 cm, depth 9 to 11 cm) must lie "
       "inside the slab"},
      {"[[voi]]\nname = \"a\"\nx_cm = [1, -1]\ny_cm = [-1, 1]\ndepth_cm = [1, 2]\n",
       "voi.a: each range must go from a lower to a higher value"},
      {"[[roi]]\nname = \"r\"\nx_cm = [-1, 1]\n", "roi.r.y_cm: must be two numbers"},
      {"[[roi]]\nname = \"r\"\nx_cm = [-1, 1]\ny_cm = [-30, 1]\n",
       "roi.r: the rectangle (x -1 to 1 cm, y -30 to 1 cm) must lie on the receptor"},
      {"[[roi]]\nname = \"r\"\nx_cm = [-1, 1]\ny_cm = [-1, 1]\n[[roi]]\nname = \"r\"\n"
       "x_cm = [-1, 1]\ny_cm = [-1, 1]\n",
       "roi.r: a second region named 'r'"},
  };
  // Each case is parsed on its own, from Base plus its extra lines.
  for (const Case& c : cases) {
    const std::string message = failure(Base + c.extra);
    EXPECT_NE(message.find(c.message), std::string::npos)
        << c.extra << "\ngave: " << message << "\nexpected: " << c.message;
  }
}

// Only the overrides vary here; their errors carry "--set" where file errors carry the file and
// line. Setting spectrum = csv is refused at energy_kev, which Base still writes, and the air-gap
// case's message cites Base's 100 cm source distance.
TEST(StudyFile, RefusesContradictionsAndStudiesThatScoreNothing) {
  struct Case {
    std::vector<std::string> overrides;
    std::string message;
  };
  const Case cases[] = {
      {{"source.file=beam.csv"}, "source.file: a mono-energetic source reads no spectrum file"},
      {{"source.spectrum=csv"}, "source.energy_kev: only a source with spectrum = \"mono\""},
      {{"source.csv_energies=centres"}, "source.csv_energies: only a CSV spectrum"},
      {{"source.field_width_cm=0"}, "--set: source.field_width_cm: 0 cm is out of range"},
      {{"source.field_offset_x_cm=40", "source.directions=isotropic"}, "the field misses the slab"},
      {{"receptor.width_cm=4", "receptor.height_cm=4", "source.field_offset_x_cm=9",
        "source.directions=isotropic"},
       "the field misses the receptor"},
      {{"source.field_offset_x_cm=1"}, "an offset field needs source.directions"},
      {{"slab.air_gap_cm=95"}, "the source (100 cm from the receptor) must lie before"},
      {{"slab.thickness_cm=12,5"}, "--set: slab.thickness_cm: '12,5' has a decimal comma"},
      {{"slab.depth=3"}, "--set: slab.depth: unknown key"},
      {{"thickness"}, "--set: 'thickness' is not key=value"},
      {{"run.seed=1.5"}, "--set: run.seed: must be a whole number"},
  };
  // The failure message shows only the first override of each case.
  for (const Case& c : cases) {
    const std::string message = failure(Base, c.overrides);
    EXPECT_NE(message.find(c.message), std::string::npos)
        << c.overrides.front() << "\ngave: " << message << "\nexpected: " << c.message;
  }
}

// Overrides apply in order, so the second thickness_cm (15) replaces the first (20). A value may
// use exponent form, and pixel_cm creates the receptor table. origins keeps "--set" for overridden
// keys and the file and line for the rest.
TEST(StudyFile, SetOverridesKeysInOrderAndRecordsWhereTheyCameFrom) {
  const Study s = parseStudy(Base, "s.toml",
                             {"slab.thickness_cm=20", "slab.material=PMMA", "run.histories=5e6",
                              "slab.thickness_cm=15", "receptor.pixel_cm=0.5"},
                             "");
  EXPECT_EQ(s.thickness, 15.0);
  EXPECT_EQ(s.material, "PMMA");  // a bare text is taken as text
  EXPECT_EQ(s.histories, 5e6);
  EXPECT_EQ(s.pixel, 0.5);  // a table the file does not have
  EXPECT_EQ(s.origins.at("slab.thickness_cm"), "--set");
  EXPECT_EQ(s.origins.at("source.energy_kev"), "s.toml, line 6");
  // Defaults of the keys not written.
  EXPECT_EQ(s.leadCover, LeadCover::Half);
  EXPECT_EQ(s.directions, Directions::Described);
}

// rfind with position 0 tests that the spectrum file path starts with the examples directory, so
// the path was resolved next to the study.
TEST(StudyFile, TheShippedExamplesRead) {
  for (const char* name :
       {"tg195-case2-mono.toml", "tg195-case2-120kVp.toml", "open-field-spr.toml"}) {
    const Study s = readStudyFile(std::string(STUDY_EXAMPLES_DIR) + "/" + name, {});
    EXPECT_GE(s.histories, 1e7) << name;
    if (s.spectrum != SpectrumKind::Mono) {  // spectrum files beside the study
      EXPECT_EQ(s.spectrumFile.rfind(STUDY_EXAMPLES_DIR, 0), 0u) << name;
    }
  }
  // The mono example is read again to check its ten regions, with the slab first, and its slab
  // entrance of 155.
  const Study tg = readStudyFile(std::string(STUDY_EXAMPLES_DIR) + "/tg195-case2-mono.toml", {});
  ASSERT_EQ(tg.regions.size(), 10u);
  EXPECT_EQ(tg.regions[0].name, "slab");
  EXPECT_EQ(tg.slabEntrance(), 155.0);
}

// Rows 20, 20.5, 21 and 21.5 are lower edges of 0.5 keV bins, so each centre adds 0.25 and 20
// becomes 20.25. The last row has no next edge and takes the previous width, so 21.5 becomes
// 21.75. The bin at 21 has fluence 0 and is dropped, leaving three lines whose weights sum to 1.
TEST(CsvSpectrum, LowerEdgesBecomeBinCentresAndTheHeaderMaySayWhich) {
  const std::string lowerEdges = "# energy (lower edge), fluence\n20,1\n20.5,3\n21,0\n21.5,4\n";
  const StudySpectrum s = parseCsvSpectrum("s.csv", lowerEdges, std::nullopt);
  ASSERT_EQ(s.lines.size(), 3u);  // the empty bin is dropped
  EXPECT_DOUBLE_EQ(s.lines[0].energy, 20.25);
  EXPECT_DOUBLE_EQ(s.lines[2].energy, 21.75);  // the last bin as wide as the one before
  EXPECT_DOUBLE_EQ(s.lines[0].weight + s.lines[1].weight + s.lines[2].weight, 1.0);
  // The key wins over the header.
  const StudySpectrum c = parseCsvSpectrum("s.csv", lowerEdges, CsvEnergies::Centres);
  // With centres given as the key, the energies stay as written, so 20 stays 20, even though the
  // header says lower edges.
  EXPECT_DOUBLE_EQ(c.lines[0].energy, 20.0);
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"energy,fluence\n20,1\n", "say whether the energies are bin centres or lower edges"},
      {"# centres\n20,1\n20;5,2\n", "s.csv, line 3: '20;5,2' is not two numbers"},
      {"# centres\n20,1\n21 2\n", "s.csv, line 3: two numbers separated by a comma"},
      {"# centres\n20,1\n21,0,5\n", "line 3: more than two fields"},
      {"# centres\n20,1\n19,1\n", "line 3: the energies must increase"},
      {"# centres\n20,-1\n", "line 2: the relative fluence must not be negative"},
      {"# centres\n200,1\n", "line 2: the energy 200 keV must lie above 0 and up to 150 keV"},
      {"# centres\n20,0\n", "the spectrum holds no photons"},
  };
  // message stays "(accepted)" unless an InputError is thrown, so a text that is accepted fails
  // the find.
  for (const Case& k : cases) {
    std::string message = "(accepted)";
    try {
      parseCsvSpectrum("s.csv", k.text, std::nullopt);
    } catch (const InputError& e) {
      message = e.what();
    }
    EXPECT_NE(message.find(k.message), std::string::npos) << k.text << "\ngave: " << message;
  }
}

}  // namespace
}  // namespace phantomrun::study
