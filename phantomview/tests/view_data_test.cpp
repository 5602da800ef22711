// The companion file as phantomview takes it: used only when it belongs to its result file, its
// run description carried unchanged into every output (TIFF, CSV), and a Japanese edition's
// Shift-JIS header decoded.
#include "view_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>

#include "common/text_encoding.h"
#include "companion_fixture.h"
#include "result_summary.h"
#include "run_metadata.h"
#include "tiff_export.h"
#include "view_loader.h"

namespace phantomview {
namespace {

using testing::cell;

// A million histories with a little signal in every map, so that their totals can be compared.
companion::CompanionData millionHistories() {
  companion::CompanionData c = testing::emptyCompanion(1000000);
  c.historiesSimulated = 999937;
  cell(c.filmTotal, 50, 50) = 0.5;
  cell(c.filmTotal, 150, 60) = 0.25;
  cell(c.slicePrimary, 10, 1) = 0.2;
  cell(c.sliceScattered, 10, 1) = 0.1;
  return c;
}

TEST(CompanionMatch, ReportsWhatDiffersFromTheResultFile) {
  struct Case {
    const char* name;
    std::function<void(companion::CompanionData&)> change;
    const char* problem;  // empty: the files belong together
  };
  const Case cases[] = {
      {"same run", [](companion::CompanionData&) {}, ""},
      {"header beyond the 30 bytes the result keeps",
       [](companion::CompanionData& c) { c.spectrumHeader[3] += " (more)"; }, ""},
      {"header", [](companion::CompanionData& c) { c.spectrumHeader[1] = " Tube voltage = 90 kV"; },
       "spectrum header line 2 is ' Tube voltage = 90 kV"},
      {"lead", [](companion::CompanionData& c) { c.leadThicknessMm = 2.0; },
       "its lead thickness is 2 mm, the result file's 1 mm"},
      {"field within the printed rounding",
       [](companion::CompanionData& c) { c.fieldSizeCm = 30.04; }, ""},
      {"field", [](companion::CompanionData& c) { c.fieldSizeCm = 30.1; }, "its field size"},
      {"histories within the printed digit",
       [](companion::CompanionData& c) { c.historiesRequested = 1.04e6; }, ""},
      {"histories", [](companion::CompanionData& c) { c.historiesRequested = 2e6; },
       "it records 2e+06 histories requested, the result file 1e+06"},
      {"tallies of another run",
       [](companion::CompanionData& c) { cell(c.filmTotal, 50, 50) *= 1.1; },
       "its film map adds up to"},
      {"map shape", [](companion::CompanionData& c) { c.sliceScatteredError.values.pop_back(); },
       "its map slice scattered error has 100 x 200 cells (19999 values)"},
  };
  const ResultData result = testing::resultOf(millionHistories());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    companion::CompanionData data = millionHistories();
    c.change(data);
    const auto problem = companionMismatch(result, data);
    if (*c.problem == '\0') {
      EXPECT_FALSE(problem) << *problem;
    } else {
      ASSERT_TRUE(problem);
      EXPECT_NE(problem->find(c.problem), std::string::npos) << *problem;
    }
  }
}

TEST(CompanionLoading, AForeignOrBrokenCompanionIsReportedAndLeftAside) {
  const testing::ScratchFolder folder;
  const companion::CompanionData c = millionHistories();
  ResultData other = testing::resultOf(c);
  other.leadThicknessMm = 2.0;
  std::ostringstream warnings;
  const std::string path = folder.writeRun("Result", other, &c);
  const ViewData foreign = loadView(path, warnings);
  EXPECT_FALSE(foreign.hasUncertainty());
  EXPECT_FALSE(foreign.filmPrimary.has_value());
  EXPECT_DOUBLE_EQ(foreign.run.leadThicknessMm, 2.0);
  EXPECT_NE(warnings.str().find("phantomview: ignoring the companion file '" +
                                folder.file("Result.h5") + "': it does not belong to '" + path +
                                "': its lead thickness is 1 mm, the result file's 2 mm; drawing "
                                "from the result file alone"),
            std::string::npos)
      << warnings.str();

  std::ofstream(folder.file("Result.h5"), std::ios::binary) << "not an HDF5 file";
  warnings.str("");
  EXPECT_FALSE(loadView(path, warnings).hasUncertainty());
  EXPECT_NE(warnings.str().find("ignoring the companion file"), std::string::npos);

  // The matching pair: maps and figures from the companion file, means over the histories
  // actually simulated.
  warnings.str("");
  const ViewData matching = loadView(folder.writeRun("Pair", testing::resultOf(c), &c), warnings);
  EXPECT_EQ(warnings.str(), "");
  EXPECT_TRUE(matching.hasUncertainty());
  EXPECT_DOUBLE_EQ(matching.histories, 999937.0);
  EXPECT_DOUBLE_EQ(matching.film.meanAt(50, 50), 0.5);
  EXPECT_EQ(matching.run.companionName, "Pair.h5");
}

TEST(RunMetadata, TheSameDescriptionReachesTiffAndCsv) {
  const testing::ScratchFolder folder;
  companion::CompanionData c = testing::emptyCompanion(4);
  // Distinct values in the top and bottom rows tell the TIFF's orientation.
  cell(c.filmTotal, 3, 200) = 0.75;
  cell(c.filmTotalError, 3, 200) = 0.25;
  cell(c.filmTotal, 3, 1) = 0.5;
  std::ostringstream warnings;
  const std::string path = folder.writeRun("Four", testing::resultOf(c), &c);
  const ViewData view = loadView(path, warnings);
  const std::vector<std::string> lines = describeRun(view.run);
  const std::vector<std::string> expected = {
      "Beam: Constant potential, Tube voltage = 80 kV, Target angle = 16 degree, Inherent "
      "filtration = 2.5 mmAl, Added filter (Al) = 1 mm, Added filter (Cu) = 0 mm; optional "
      "filters: Optional filter (1) = Gd : 0.1 mm",
      "Geometry: lead 1.000 mm over x \u2265 20 cm, water phantom 10.0 cm, field 30.0 cm at the "
      "film, FFD 100.0 cm",
      "Run: 4 histories simulated (4 requested), generator Philox4x32-10, 24 bits, seed 7; "
      "phantomrun 1.1.0, 2026-01-02T03:04:05 to 2026-01-02T03:04:09; from Four.dat and Four.h5"};
  EXPECT_EQ(lines, expected);

  const std::string tiffPath = folder.file("Four-film.tif");
  ASSERT_FALSE(writeFloatTiff(tiffPath, floatImageOf(view.film, MapValues::Mean, true, lines)));
  const FloatImage mean = readFloatTiff(tiffPath);
  EXPECT_EQ(mean.description, expected[0] + "\n" + expected[1] + "\n" + expected[2]);
  EXPECT_EQ(mean.width, 200);
  EXPECT_EQ(mean.height, 200);
  EXPECT_FLOAT_EQ(static_cast<float>(mean.pixelsPerCm), 5.0f);
  EXPECT_FLOAT_EQ(mean.pixels[2], 0.75f);  // top row: y 39.8 to 40 cm
  EXPECT_FLOAT_EQ(mean.pixels[199 * 200 + 2], 0.5f);
  ASSERT_FALSE(writeFloatTiff(tiffPath,
                              floatImageOf(view.film, MapValues::StandardError, true, {"errors"})));
  EXPECT_FLOAT_EQ(readFloatTiff(tiffPath).pixels[2], 0.25f);
  // A failed write names the file and leaves nothing behind.
  const auto failed = writeFloatTiff(folder.file("missing/Four-film.tif"),
                                     floatImageOf(view.film, MapValues::Mean, true, lines));
  ASSERT_TRUE(failed);
  EXPECT_NE(failed->find("missing/Four-film.tif"), std::string::npos) << *failed;

  EXPECT_TRUE(filmMapCsv(view.film, MapValues::Mean, lines)
                  .starts_with("# " + expected[0] + "\n# " + expected[1] + "\n# " + expected[2] +
                               "\n# means per history\ny_cm/x_cm,0.1,"));

  // Without the companion file: what the result file tells, and that it tells no more.
  std::filesystem::remove(folder.file("Four.h5"));
  const std::vector<std::string> alone = describeRun(loadView(path, warnings).run);
  EXPECT_NE(alone[0].find("Inherent filtration = 2.5 mmA, "), std::string::npos) << alone[0];
  EXPECT_NE(alone[0].find("(header lines as cut to 30 bytes in the result file)"),
            std::string::npos);
  EXPECT_EQ(alone[2],
            "Run: 4 histories, generator not recorded; from Four.dat alone (no companion file: no "
            "uncertainties)");
}

TEST(JapaneseHeader, IsDecodedFromShiftJisWholeOrCut) {
  const char* header[] = {" 定電圧",
                          " 管電圧 = 80 kV",
                          " ターゲット角度 = 16度",
                          " 固有ろ過 = 2.5 mmAl",
                          " 付加フィルタ Al = 1 mm",
                          " 付加フィルタ Cu = 0 mm",
                          " 任意フィルタ(1) = ガドリニウム : 0.1 mm",
                          " 任意フィルタ(2) =  : 0 mm",
                          " 任意フィルタ(3) =  : 0 mm"};
  companion::CompanionData c = testing::emptyCompanion(4);
  for (int h = 0; h < companion::HeaderLines; ++h)
    c.spectrumHeader[h] = *common::Utf8ToShiftJis(header[h], common::Unencodable::kFail);
  const testing::ScratchFolder folder;
  std::ostringstream warnings;
  const std::string path = folder.writeRun("Ja", testing::resultOf(c), &c);
  const ViewData view = loadView(path, warnings);
  ASSERT_EQ(warnings.str(), "");
  EXPECT_EQ(view.run.header[1], " 管電圧 = 80 kV");
  const std::string beam = describeRun(view.run)[0];
  EXPECT_EQ(
      beam,
      "Beam: 定電圧, 管電圧 = 80 kV, ターゲット角度 = 16度, 固有ろ過 = 2.5 mmAl, 付加フィルタ "
      "Al = 1 mm, 付加フィルタ Cu = 0 mm; optional filters: 任意フィルタ(1) = ガドリニウム "
      ": 0.1 mm");
  EXPECT_NE(summaryText(view, path).find("\n   管電圧 = 80 kV\n"), std::string::npos);

  // The result file keeps 30 bytes: line 7 ends in the first byte of a two-byte character,
  // shown as U+FFFD.
  std::filesystem::remove(folder.file("Ja.h5"));
  const ViewData alone = loadView(path, warnings);
  EXPECT_EQ(alone.run.header[6], " 任意フィルタ(1) = ガドリニウ\uFFFD");
  EXPECT_EQ(alone.run.header[3], " 固有ろ過 = 2.5 mmAl");
}

TEST(RunMetadata, EmptyOptionalFilterSlotsAreRecognisedInBothEditions) {
  EXPECT_TRUE(isEmptyFilterLine(" Optional filter (2) =  : 0 mm"));
  EXPECT_TRUE(isEmptyFilterLine(" 任意フィルタ(2) =  : 0 mm"));
  EXPECT_FALSE(isEmptyFilterLine(" Optional filter (1) = Gd : 0.1 mm"));
  EXPECT_FALSE(isEmptyFilterLine(" Tube voltage = 80 kV"));
}

}  // namespace
}  // namespace phantomview
