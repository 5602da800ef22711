// The companion file module: what is written is read back unchanged, a failed write keeps the
// earlier file, and a file of another kind is refused with its name.
#include "common/companion/companion_file.h"

#include <gtest/gtest.h>

#include "testing/scratch_directory.h"

namespace phantomrun::companion {
namespace {

using xray::testing::ScratchDirectory;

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

  PartialData p{d, {}};
  p.state.fingerprint = "0123456789abcdef";
  p.state.inputHashes = {{"Water.mix", "aa"}, {"Phantom.dat", "bb"}};
  p.state.resultName = "Result.dat";
  p.state.resultHeader[8] = std::string(30, ' ');
  p.state.part = 2;
  p.state.parts = 3;
  p.state.firstChunk = 4;
  p.state.endChunk = 7;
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
  xray::testing::writeFile(dir.path / "Result.h5", "earlier");
  CompanionData broken = sampleData();
  broken.filmTotal.values.pop_back();
  try {
    writeCompanionFile(dir.file("Result.h5"), broken);
    ADD_FAILURE() << "a map of the wrong size was written";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("Result.h5"), std::string::npos) << e.what();
  }
  EXPECT_EQ(xray::testing::readFile(dir.path / "Result.h5"), "earlier");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 1);

  for (const char* name : {"Result.h5", "missing.h5"}) {
    try {
      readCompanionFile(dir.file(name));
      ADD_FAILURE() << name << " was read";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace phantomrun::companion
