// The reader against files written by phantomrun's own result writer.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>
#include <cstdint>

#include <filesystem>

#include "result_reader.h"
#include "simulator/result_file.h"

namespace phantomview {
namespace {

TEST(SimulatorRoundTrip, ReadsWhatPhantomrunWritesWithinThePrintedPrecision) {
  std::array<std::string, 10> header;  // element 0 unused, as the simulator counts from 1
  for (int h = 1; h <= 9; ++h)
    header[h] = std::string(30, ' ');
  header[1] = " Constant potential           ";
  // Two-byte Japanese text and bytes above 0x7f pass through byte for byte.
  header[2] = std::string("\x93\x64\x88\xb3 80 kV", 10) + std::string(20, ' ');
  phantomrun::RunParameters p;
  p.leadThickness = 0.5f;
  p.phantomThickness = 15.0f;
  p.fieldSize = 25.5f;
  p.ffd = 100.0f;
  p.histories = 3.0e5f;

  // Values over twelve decades from a fixed linear congruential sequence, with zeros between.
  auto tallies = std::make_unique<phantomrun::Tallies>();
  std::uint32_t state = 12345u;
  const auto next = [&] {
    state = state * 1664525u + 1013904223u;
    const double unit = (state >> 8) / 16777216.0;
    return state % 7u == 0u ? 0.0f : static_cast<float>(std::pow(10.0, 12.0 * unit - 6.0));
  };
  for (float& cell : tallies->film.cells)
    cell = next();
  for (float& cell : tallies->slice.cells)
    cell = next();

  const auto dir = std::filesystem::temp_directory_path() /
                   ("phantomview_round_trip_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "Result.dat").string();
  phantomrun::writeResultFile(path, header, p, *tallies);
  const ResultData read = readResultFile(path);
  std::filesystem::remove_all(dir);

  for (int h = 1; h <= 9; ++h)
    EXPECT_EQ(read.headers[h - 1], header[h]);
  EXPECT_DOUBLE_EQ(read.leadThicknessMm, 0.5);
  EXPECT_DOUBLE_EQ(read.phantomThicknessCm, 15.0);
  EXPECT_DOUBLE_EQ(read.fieldSizeCm, 25.5);
  EXPECT_DOUBLE_EQ(read.ffdCm, 100.0);
  EXPECT_DOUBLE_EQ(read.histories, 3.0e5);

  // Four mantissa digits from 0.1000 up: half a unit of the last digit is at most 5e-4 of the
  // value.
  const auto close = [](double read, float written) {
    return std::fabs(read - written) <= 5e-4 * std::fabs(static_cast<double>(written));
  };
  int mismatches = 0;
  for (int ix = 1; ix <= FilmBins; ++ix) {
    for (int iy = 1; iy <= FilmBins; ++iy)
      mismatches += !close(read.filmAt(ix, iy), tallies->film.at(ix, iy));
    for (int iz = 1; iz <= DepthBins; ++iz) {
      for (int kind : {PrimaryKind, ScatteredKind})
        mismatches += !close(read.sliceAt(kind, ix, iz), tallies->slice.at(kind, ix, iz));
    }
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace phantomview
