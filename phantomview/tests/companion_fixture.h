// Small synthetic runs for the tests: a companion file's values chosen by the test (every cell 0
// unless set), the result file that phantomrun would write beside it (each tally the cell's
// mean times the histories simulated, the header cut to 30 bytes), and a scratch folder to
// write both into with the real writers.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "common/companion/companion_file.h"
#include "result_text.h"
#include "view_data.h"

namespace phantomview::testing {

namespace companion = phantomrun::companion;

inline companion::Map zeroMap(int rows) {
  return {rows, FilmBins, std::vector<double>(static_cast<std::size_t>(rows) * FilmBins, 0.0)};
}

// 1-based cell (column, row) of a companion map.
inline double& cell(companion::Map& map, int column, int row) {
  return map.values[static_cast<std::size_t>(row - 1) * map.columns +
                    static_cast<std::size_t>(column - 1)];
}

// A seeded run of `histories` histories like the shipped one (1 mm lead, 10 cm water, 30 cm
// field, FFD 100 cm), with empty maps and figures.
inline companion::CompanionData emptyCompanion(std::uint64_t histories) {
  companion::CompanionData c;
  c.programVersion = "1.1.0";
  c.generator = companion::GeneratorPhilox;
  c.seeded = true;
  c.seed = 7;
  const char* header[] = {" Constant potential",
                          " Tube voltage = 80 kV",
                          " Target angle = 16 degree",
                          " Inherent filtration = 2.5 mmAl",
                          " Added filter (Al) = 1 mm",
                          " Added filter (Cu) = 0 mm",
                          " Optional filter (1) = Gd : 0.1 mm",
                          " Optional filter (2) =  : 0 mm",
                          " Optional filter (3) =  : 0 mm"};
  for (int h = 0; h < companion::HeaderLines; ++h)
    c.spectrumHeader[h] = header[h];
  c.leadThicknessMm = 1.0;
  c.phantomThicknessCm = 10.0;
  c.fieldSizeCm = 30.0;
  c.ffdCm = 100.0;
  c.historiesRequested = static_cast<double>(histories);
  c.historiesSimulated = histories;
  c.startTime = "2026-01-02T03:04:05";
  c.endTime = "2026-01-02T03:04:09";
  for (companion::Map* m : {&c.filmTotal, &c.filmTotalError, &c.filmPrimary, &c.filmPrimaryError,
                            &c.filmScattered, &c.filmScatteredError})
    *m = zeroMap(FilmBins);
  for (companion::Map* m :
       {&c.slicePrimary, &c.slicePrimaryError, &c.sliceScattered, &c.sliceScatteredError})
    *m = zeroMap(DepthBins);
  return c;
}

// The result file phantomrun writes beside the companion file.
inline ResultData resultOf(const companion::CompanionData& c) {
  ResultData r;
  for (int h = 0; h < companion::HeaderLines; ++h) {
    r.headers[h] = c.spectrumHeader[h].substr(0, HeaderBytes);
    r.headers[h].resize(HeaderBytes, ' ');
  }
  r.leadThicknessMm = c.leadThicknessMm;
  r.phantomThicknessCm = c.phantomThicknessCm;
  r.fieldSizeCm = c.fieldSizeCm;
  r.ffdCm = c.ffdCm;
  r.histories = c.historiesRequested;
  const double n = static_cast<double>(c.historiesSimulated);
  for (std::size_t i = 0; i < r.film.size(); ++i)
    r.film[i] = c.filmTotal.values[i] * n;
  for (std::size_t i = 0; i < r.primary.size(); ++i) {
    r.primary[i] = c.slicePrimary.values[i] * n;
    r.scattered[i] = c.sliceScattered.values[i] * n;
  }
  return r;
}

// A fresh folder under the system's temporary folder, removed at the end.
struct ScratchFolder {
  std::filesystem::path path;
  ScratchFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "phantomview-test-XXXXXX").string();
    path = mkdtemp(pattern.data());
  }
  ~ScratchFolder() { std::filesystem::remove_all(path); }
  std::string file(const std::string& name) const { return (path / name).string(); }

  // NAME.dat from `result` and, unless `companion` is null, NAME.h5 from it; returns the path
  // of the result file.
  std::string writeRun(const std::string& name, const ResultData& result,
                       const companion::CompanionData* companion) const {
    std::ofstream(path / (name + ".dat"), std::ios::binary) << resultText(result);
    if (companion != nullptr)
      companion::writeCompanionFile(file(name + ".h5"), *companion);
    return file(name + ".dat");
  }
};

}  // namespace phantomview::testing
