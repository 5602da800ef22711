// The shipped files read by the calculator's own readers: every material of the filter library
// loads and turns into a usable optional filter, and the attenuation table gives a spectrum whose
// half-value layer lies where a diagnostic beam of these conditions has it.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "testing/data/data_layout.h"
#include "engine/attenuation_table.h"
#include "engine/calculation.h"
#include "engine/material_file.h"
#include "testing/engine/test_support.h"
#include "engine/text_number.h"

namespace {

class ShippedMaterialReader : public ::testing::TestWithParam<std::string> {};

TEST_P(ShippedMaterialReader, LoadsAndBecomesAFiniteFilter) {
  const engine::Outcome<engine::MaterialFile> read =
      engine::ReadMaterialFile(datafiles::DataPath(GetParam()));
  ASSERT_TRUE(read) << engine::testing::Message(read.Problem());
  const engine::MaterialFile& material = read.Value();
  EXPECT_LE(material.Name.size(), 30u);
  EXPECT_GT(material.Density, 0.0);

  const engine::GridArray attenuation = engine::OptionalFilterAttenuation(material);
  EXPECT_EQ(attenuation[0], 0.0);
  for (int i = 1; i <= engine::kBinCount; ++i) {
    ASSERT_TRUE(std::isfinite(attenuation[i]) && attenuation[i] > 0) << GetParam() << " bin " << i;
  }
}

std::vector<std::string> AllMaterials() {
  std::vector<std::string> names = datafiles::DataFilesWithExtension(".ele");
  for (const std::string& n : datafiles::DataFilesWithExtension(".mix"))
    names.push_back(n);
  return names;
}

INSTANTIATE_TEST_SUITE_P(Library, ShippedMaterialReader, ::testing::ValuesIn(AllMaterials()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c)))
                               c = '_';
                           return name;
                         });

class ShippedAttenuationTable : public engine::testing::ScratchDirectory {};

TEST_F(ShippedAttenuationTable, StartUpSpectrumHasADiagnosticHalfValueLayer) {
  std::filesystem::copy_file(datafiles::DataPath("Mus-KV.dat"), "Mus-KV.dat");
  const engine::Outcome<engine::Coefficients> table = engine::LoadAttenuationTable();
  ASSERT_TRUE(table) << engine::testing::Message(table.Problem());

  // The window's start-up: 100 kV, 12 degrees, 2.5 mm Al, constant potential.
  const engine::IrradiationConditions conditions = engine::ReadConditions(
      {"100", "12", "2.5", "0", "0"}, engine::Rectification::ConstantPotential);
  const engine::Outcome<engine::SpectrumResult> result = engine::CalculateSpectrum(
      conditions, engine::FilterSet{}, table.Value(), engine::DisplayQuantity::PhotonNumber);
  ASSERT_TRUE(result) << engine::testing::Message(result.Problem());
  // A 100 kV constant-potential tungsten beam behind 2.5 mm Al has a first HVL of about
  // 3 to 4 mm Al and 0.1 to 0.15 mm Cu; a wrong column or unit in the table moves it far away.
  const double hvl_al = engine::TextToNumber(engine::HvlText(result.Value().HvlAluminumMm));
  const double hvl_cu = engine::TextToNumber(engine::HvlText(result.Value().HvlCopperMm));
  EXPECT_GT(hvl_al, 2.8);
  EXPECT_LT(hvl_al, 4.2);
  EXPECT_GT(hvl_cu, 0.08);
  EXPECT_LT(hvl_cu, 0.16);
}

}  // namespace
