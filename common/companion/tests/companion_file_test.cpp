// The companion file module: what is written is read back unchanged, a failed write keeps the
// earlier file, and a file of another kind is refused with its name.
#include "common/companion/companion_file.h"

#include <gtest/gtest.h>

#include "common/companion/hdf5_io.h"
#include "testing/scratch_directory.h"

namespace phantomrun::companion {
namespace {

using xray::testing::ScratchDirectory;

// Values run base, base+0.001, base+0.002 and so on; a different base per map makes maps stored in
// each other's place fail the comparison.
Map filledMap(int32_t rows, int32_t columns, double base) {
  Map m{rows, columns, {}};
  for (int32_t i = 0; i < rows * columns; ++i)
    m.values.push_back(base + i * 1e-3);
  return m;
}

CompanionData sampleData() {
  CompanionData d;
  d.programVersion = "9.8.7";
  d.generator = GeneratorPhilox;
  d.seeded = true;
  // The largest uint64_t (2^64−1), so that any narrowing of the seed on its way through the file
  // shows.
  d.seed = 18446744073709551615u;
  for (int i = 0; i < HeaderLines; ++i)
    d.spectrumHeader[i] =
        " header line " + std::to_string(i) + " longer than thirty bytes \x83\x56";
  d.leadThicknessMm = 1.0;
  d.phantomThicknessCm = 10.0;
  d.fieldSizeCm = 30.0;
  d.ffdCm = 100.0;
  d.historiesRequested = 1e6;
  d.historiesSimulated = 999877;
  d.startTime = "2026-01-02T03:04:05";
  d.endTime = "2026-01-02T03:04:09";
  d.cpuSeconds = 7.5;
  d.wallSeconds = 4.0;
  Map* film[] = {&d.filmTotal,        &d.filmTotalError, &d.filmPrimary,
                 &d.filmPrimaryError, &d.filmScattered,  &d.filmScatteredError};
  // Film maps get bases 0 to 5 and slice maps 10 to 13 below, so every map is distinct.
  for (int k = 0; k < 6; ++k)
    *film[k] = filledMap(FilmCells, FilmCells, k);
  Map* slice[] = {&d.slicePrimary, &d.slicePrimaryError, &d.sliceScattered, &d.sliceScatteredError};
  for (int k = 0; k < 4; ++k)
    *slice[k] = filledMap(DepthCells, FilmCells, 10 + k);
  d.summary.cells.openX = {26, 100};
  d.summary.cells.leadX = {101, 175};
  d.summary.cells.y = {26, 175};
  d.summary.meanFilmOpen = {12.5, 0.25};
  d.summary.scatterToPrimaryFilmLead = {3.0, 0.5};
  return d;
}

// Compares a sample of fields from each part of the data (identity, times, one film and one slice
// map, the summary) rather than every member.
void expectSame(const CompanionData& a, const CompanionData& b) {
  EXPECT_EQ(a.programVersion, b.programVersion);
  EXPECT_EQ(a.generator, b.generator);
  EXPECT_EQ(a.seeded, b.seeded);
  EXPECT_EQ(a.seed, b.seed);
  EXPECT_EQ(a.spectrumHeader, b.spectrumHeader);
  EXPECT_EQ(a.fieldSizeCm, b.fieldSizeCm);
  EXPECT_EQ(a.historiesSimulated, b.historiesSimulated);
  EXPECT_EQ(a.endTime, b.endTime);
  EXPECT_EQ(a.filmScatteredError.values, b.filmScatteredError.values);
  EXPECT_EQ(a.sliceScattered.values, b.sliceScattered.values);
  EXPECT_EQ(a.summary.cells.leadX.last, b.summary.cells.leadX.last);
  EXPECT_EQ(a.summary.meanFilmOpen.error, b.summary.meanFilmOpen.error);
  EXPECT_EQ(a.summary.scatterToPrimaryFilmLead.value, b.summary.scatterToPrimaryFilmLead.value);
  // A figure with nothing to divide by stays NaN.
  EXPECT_TRUE(std::isnan(b.summary.leadToOpen.value));
}

TEST(CompanionFileTest, WhatIsWrittenIsReadBack) {
  ScratchDirectory dir;
  const CompanionData d = sampleData();
  writeCompanionFile(dir.file("Result.h5"), d);
  expectSame(d, readCompanionFile(dir.file("Result.h5")));

  // The partial file holds the same companion data with its own state filled in field by field.
  PartialData p{d, {}};
  p.state.fingerprint = "0123456789abcdef";
  p.state.inputHashes = {{"Water.mix", "aa"}, {"Phantom.dat", "bb"}};
  p.state.resultName = "Result.dat";
  p.state.resultHeader[8] = std::string(30, ' ');
  p.state.part = 2;
  p.state.parts = 3;
  p.state.firstChunk = 4;
  p.state.endChunk = 7;
  // Includes zero and the largest 64-bit word, so the exact sums must survive unchanged.
  p.state.exactWords = {1, 0xffffffffffffffffu, 42, 0};
  writePartialFile(dir.file("Result.dat.part2-3.h5"), p);
  const PartialData back = readPartialFile(dir.file("Result.dat.part2-3.h5"));
  expectSame(d, back.companion);
  EXPECT_EQ(back.state.fingerprint, p.state.fingerprint);
  EXPECT_EQ(back.state.inputHashes, p.state.inputHashes);
  EXPECT_EQ(back.state.resultHeader, p.state.resultHeader);
  EXPECT_EQ(back.state.part, 2);
  EXPECT_EQ(back.state.endChunk, 7u);
  EXPECT_EQ(back.state.exactWords, p.state.exactWords);
  // A partial file is also readable as a companion file, but not the other way round.
  EXPECT_THROW(readPartialFile(dir.file("Result.h5")), std::runtime_error);
}

TEST(CompanionFileTest, FailuresNameTheFileAndKeepTheEarlierOne) {
  ScratchDirectory dir;
  // An earlier file of plain text sits at the target name before the failing write.
  xray::testing::writeFile(dir.path / "Result.h5", "earlier");
  CompanionData broken = sampleData();
  // One value short, so the film map no longer matches its rows times columns.
  broken.filmTotal.values.pop_back();
  try {
    writeCompanionFile(dir.file("Result.h5"), broken);
    ADD_FAILURE() << "a map of the wrong size was written";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("Result.h5"), std::string::npos) << e.what();
  }
  // The earlier content is intact and the folder holds only that file, so no temporary is left
  // behind.
  EXPECT_EQ(xray::testing::readFile(dir.path / "Result.h5"), "earlier");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 1);

  // One file is not HDF5 and one does not exist; both errors must name the file.
  for (const char* name : {"Result.h5", "missing.h5"}) {
    try {
      readCompanionFile(dir.file(name));
      ADD_FAILURE() << name << " was read";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
    }
  }
}

// A file of the companion's name that phantomrun did not write is kept, and the write refused
// with its name; phantomrun's own companion and partial files are replaced.
TEST(CompanionFileTest, FilesOfOtherProgramsAreNeverReplaced) {
  // Each case builds a file at the target name, says whether a companion write may replace it, and
  // gives the text expected in foreignFileAt's reason.
  const struct {
    const char* name;
    std::function<void(const std::string&)> make;
    bool replaced;
    const char* problem;
  } cases[] = {
      {"notes", [](const std::string& p) { xray::testing::writeFile(p, "my notes"); }, false,
       "not an HDF5 file"},
      {"empty file", [](const std::string& p) { xray::testing::writeFile(p, ""); }, false,
       "not an HDF5 file"},
      {"HDF5 of another program",
       [](const std::string& p) { hdf5::replaceFileWith(p, [](hid_t) {}); }, false,
       "an HDF5 file without its file_kind"},
      {"companion file", [](const std::string& p) { writeCompanionFile(p, sampleData()); }, true,
       nullptr},
      {"partial file",
       [](const std::string& p) {
         // A partial file counts as phantomrun's own, so a companion file may replace it.
         writePartialFile(p, PartialData{sampleData(), {}});
       },
       true, nullptr},
  };
  // Each case gets a fresh folder, so the file count at the end counts only that case's files.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory dir;
    const std::string path = dir.file("Result.h5");
    c.make(path);
    // Saved so that a refused write can be shown to leave the bytes unchanged.
    const std::string before = xray::testing::readFile(path);
    CompanionData d = sampleData();
    d.programVersion = "replaced";
    if (c.replaced) {
      // For phantomrun's own files there is no reason to refuse, and the new content reads back.
      EXPECT_EQ(foreignFileAt(path), std::nullopt);
      writeCompanionFile(path, d);
      EXPECT_EQ(readCompanionFile(path).programVersion, "replaced");
      continue;
    }
    ASSERT_TRUE(foreignFileAt(path).has_value());
    EXPECT_NE(foreignFileAt(path)->find(c.problem), std::string::npos) << *foreignFileAt(path);
    // Both writers must refuse, with the same message that names the path.
    for (const bool partial : {false, true}) {
      try {
        if (partial)
          writePartialFile(path, PartialData{d, {}});
        else
          writeCompanionFile(path, d);
        ADD_FAILURE() << "replaced";
      } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("companion file '" + path +
                                             "' not written: a file of that name is there that "
                                             "phantomrun did not write"),
                  std::string::npos)
            << e.what();
      }
    }
    EXPECT_EQ(xray::testing::readFile(path), before);
    // One entry only: the refusal left no temporary file next to the kept one.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 1);
  }
  // A path in a missing folder has no file there, so nothing is foreign.
  EXPECT_EQ(foreignFileAt("/nonexistent/Result.h5"), std::nullopt);
}

// A merged file says how its times were combined; every map says how its rows and columns lie.
TEST(CompanionFileTest, TimesAndOrientationAreDescribed) {
  ScratchDirectory dir;
  CompanionData d = sampleData();
  writeCompanionFile(dir.file("One.h5"), d);
  // When nothing was merged, timesCombined reads back as an empty string.
  EXPECT_EQ(readCompanionFile(dir.file("One.h5")).timesCombined, "");
  d.timesCombined = "merged from 2 partial files: cpu_seconds the sum";
  writeCompanionFile(dir.file("Merged.h5"), d);
  EXPECT_EQ(readCompanionFile(dir.file("Merged.h5")).timesCombined, d.timesCombined);
  hdf5::readFileWith(dir.file("Merged.h5"), [](hid_t file) {
    hdf5::Handle film = hdf5::openDataset(file, "film/total");
    // rfind with position 0 is a prefix test: it returns 0 only when the attribute starts with the
    // text.
    EXPECT_EQ(hdf5::readStringAttribute(film, "orientation").rfind("row 0 is y 0 to 0.2 cm", 0),
              0u);
    hdf5::Handle slice = hdf5::openDataset(file, "slice/primary_error");
    EXPECT_EQ(
        hdf5::readStringAttribute(slice, "orientation").rfind("row 0 is depth 0 to 0.2 cm", 0), 0u);
  });
}

}  // namespace
}  // namespace phantomrun::companion
