// The seam between the two programs that share B_FLUEN.dat: the spectrum calculator writes it
// in either edition's header language and encoding, the simulator reads it, and the spectrum
// must come through.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "calculator/editions/texts.h"
#include "common/exchange_layout.h"
#include "engine/calculation.h"
#include "engine/exchange_file.h"
#include "testing/engine/synthetic_attenuation.h"
#include "simulator/input_data.h"

namespace {

struct Edition {
  const char* name;
  const editions::EditionTexts& (*texts)();
};

class ExchangeSeam : public ::testing::TestWithParam<Edition> {};

TEST_P(ExchangeSeam, SimulatorReadsTheCalculatorsSpectrum) {
  const editions::EditionTexts& texts = GetParam().texts();
  engine::TypedConditions typed = engine::StartUpConditions();
  typed.TubeVoltage = "80";
  const engine::IrradiationConditions conditions =
      engine::ReadConditions(typed, engine::Rectification::ConstantPotential);
  engine::FilterSet filters;
  ASSERT_TRUE(filters.Add({.Name = "Tin", .Thickness = 0.01}));
  const engine::Coefficients table = engine::testing::SyntheticTable();
  const auto outcome =
      engine::CalculateSpectrum(conditions, filters, table, engine::DisplayQuantity::PhotonNumber);
  ASSERT_TRUE(outcome);
  const engine::SpectrumResult& r = outcome.Value();
  const engine::ExchangeHeader header =
      engine::BuildExchangeHeader(texts.Header, conditions, filters);

  const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                     (std::string("exchange_seam_") + GetParam().name + ".dat");
  ASSERT_FALSE(
      engine::WriteExchangeFile(file.string(), header, r.Photons, r.PhotonSum, r.PhotonPeak));
  const phantomrun::SpectrumTable read = phantomrun::loadSpectrumTable(file.string());
  std::filesystem::remove(file);

  // The header's bytes (the edition's labels, Shift-JIS in the Japanese one) reach the simulator
  // unchanged, cut to its 30 columns.
  for (int h = 0; h < common::exchange_layout::kHeaderLines; ++h) {
    std::string expected = header[h].substr(0, phantomrun::TextWidth);
    expected.resize(phantomrun::TextWidth, ' ');
    EXPECT_EQ(read.header[h + 1], expected) << "header line " << h + 1;
  }
  // Every bin's share, to the five decimals the file keeps (the simulator normalises the rounded
  // shares again, which moves them by far less); nothing above the tube voltage.
  int lastPhotonBin = 0;
  for (int i = 1; i <= engine::kBinCount; ++i) {
    const double share = r.Photons[i] / r.PhotonSum;
    EXPECT_NEAR(read.weight[i], share, 1e-5) << "bin " << i;
    if (std::round(share * 1e5) > 0)
      lastPhotonBin = i;
  }
  EXPECT_EQ(read.binLimit, lastPhotonBin + 1);
  EXPECT_LE(lastPhotonBin, 160);  // 80 kV
  EXPECT_GT(lastPhotonBin, 100);
}

INSTANTIATE_TEST_SUITE_P(BothEditions, ExchangeSeam,
                         ::testing::Values(Edition{"English", editions::EnglishTexts},
                                           Edition{"Japanese", editions::JapaneseTexts}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
