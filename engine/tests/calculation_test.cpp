// The spectrum calculation and the HVL matching, driven as the Calculate button drives them:
// conditions from typed texts, calculate (or match, then calculate), write B_FLUEN.dat.
#include "engine/calculation.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include "common/file_replace.h"
#include "engine/exchange_file.h"
#include "engine/filtration.h"
#include "engine/number_format.h"
#include "testing/engine/synthetic_attenuation.h"
#include "testing/engine/test_support.h"
#include "engine/text_number.h"
#include "engine/tube_spectrum.h"

namespace engine::testing {
namespace {

class CalculationTest : public ScratchDirectory {
 protected:
  // Calculates with the typed conditions and writes B_FLUEN.dat (English header) when the
  // calculation succeeds, as the callers do; the failure otherwise.
  Outcome<SpectrumResult> Calculate(const TypedConditions& typed,
                                    DisplayQuantity quantity = DisplayQuantity::PhotonNumber) {
    conditions_ = ReadConditions(typed, Rectification::ConstantPotential);
    Outcome<SpectrumResult> outcome = CalculateSpectrum(conditions_, filters_, table_, quantity);
    if (!outcome)
      return outcome;
    const SpectrumResult& r = outcome.Value();
    const ExchangeHeader header =
        BuildExchangeHeader(editions::EnglishTexts().Header, conditions_, filters_);
    if (auto unwritten =
            WriteExchangeFile(kExchangeFile, header, r.Photons, r.PhotonSum, r.PhotonPeak)) {
      return *unwritten;
    }
    return outcome;
  }

  // Matching, then the calculation with the matched filtration as the box shows it. The typed
  // conditions end as the boxes would show them.
  Outcome<SpectrumResult> Match(TypedConditions& typed, Absorber absorber,
                                const std::string& measured) {
    const IrradiationConditions c = ReadConditions(typed, Rectification::ConstantPotential);
    const Outcome<MatchedFiltration> matched =
        MatchInherentFiltration(c, filters_, table_, absorber, measured);
    if (!matched)
      return matched.Problem();
    typed = c.Texts;
    if (matched.Value().InherentFilterMm)
      typed.InherentFilter = MatchedFiltrationText(*matched.Value().InherentFilterMm);
    return Calculate(typed);
  }

  // The HVL (cm Al / mm Cu) the matching's trial computes at inherent filtration t (cm) with
  // the typed conditions.
  double TrialHvl(const TypedConditions& typed, double t, Absorber absorber) {
    const IrradiationConditions c = ReadConditions(typed, Rectification::ConstantPotential);
    const GridArray unfiltered =
        ComputeTubeSpectrum(table_.Tungsten, c.TubeVoltage, c.TargetAngle, c.RectificationMethod);
    const GridArray filtered = ApplyFiltration(table_, filters_, unfiltered, c.TubeVoltage, t,
                                               c.AluminumFilter, c.CopperFilter);
    return *HalfValueLayer(table_, filtered, c.TubeVoltage, absorber);
  }

  // The main window's start-up texts: 100 kV, 12 degrees, 2.5 mm Al, no added filters.
  TypedConditions typed_ = StartUpConditions();
  Coefficients table_ = SyntheticTable();
  FilterSet filters_;
  IrradiationConditions conditions_;
};

TEST_F(CalculationTest, StartUpValuesGiveFileAndHvls) {
  const Outcome<SpectrumResult> outcome = Calculate(typed_);
  ASSERT_TRUE(outcome) << Message(outcome.Problem());
  const SpectrumResult& r = outcome.Value();
  EXPECT_TRUE(std::filesystem::exists(kExchangeFile));
  // Plausible HVLs of a 100 kV beam behind 2.5 mm Al.
  const double hvl_al = TextToNumber(HvlText(r.HvlAluminumMm));
  const double hvl_cu = TextToNumber(HvlText(r.HvlCopperMm));
  EXPECT_GT(hvl_al, 1.0);
  EXPECT_LT(hvl_al, 10.0);
  EXPECT_GT(hvl_cu, 0.02);
  EXPECT_LT(hvl_cu, 1.0);
  EXPECT_EQ(r.Display[0], 0.0);
  EXPECT_EQ(r.Display[1], 0.0);
  EXPECT_EQ(r.Display[200], 0.0);
  EXPECT_GT(r.DisplayMaximum, 0.0);
  EXPECT_EQ(r.DisplayMaximum, SpectrumPeak(r.Display, 100));
}

TEST_F(CalculationTest, TubeVoltageIsLimitedAndTheBoxShowsTheLimit) {
  const struct {
    const char* typed;
    const char* box;
    int highest_bin;
  } cases[] = {{"abc", "20", 39},
               {"150.5", "150", 299},
               {"1e999", "150", 299},
               {"  120", "  120", 239},
               {"100.0", "100.0", 199}};
  for (const auto& c : cases) {
    typed_.TubeVoltage = c.typed;
    const Outcome<SpectrumResult> outcome = Calculate(typed_);
    ASSERT_TRUE(outcome) << c.typed;
    EXPECT_EQ(conditions_.Texts.TubeVoltage, c.box);
    EXPECT_GT(outcome.Value().Display[c.highest_bin], 0.0) << c.typed;
    EXPECT_EQ(outcome.Value().Display[c.highest_bin + 1], 0.0) << c.typed;
    const std::vector<std::string> lines = CrlfLines(ReadFile(kExchangeFile));
    EXPECT_EQ(lines[1], std::string(" Tube voltage = ") + c.box + " kV");
  }
}

TEST_F(CalculationTest, DisplayQuantityChangesOnlyTheGraph) {
  const Outcome<SpectrumResult> photon = Calculate(typed_);
  ASSERT_TRUE(photon);
  const std::string file = ReadFile(kExchangeFile);
  const std::string text9 = HvlText(photon.Value().HvlAluminumMm);
  const std::string text8 = HvlText(photon.Value().HvlCopperMm);
  const GridArray photons = photon.Value().Display;
  for (DisplayQuantity quantity : {DisplayQuantity::Exposure, DisplayQuantity::Energy}) {
    const Outcome<SpectrumResult> outcome = Calculate(typed_, quantity);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(ReadFile(kExchangeFile), file);
    EXPECT_EQ(HvlText(outcome.Value().HvlAluminumMm), text9);
    EXPECT_EQ(HvlText(outcome.Value().HvlCopperMm), text8);
    EXPECT_NE(outcome.Value().Display, photons);
    EXPECT_EQ(outcome.Value().Photons, photons);
  }
}

// The trailer holds the calculation's own peak, whatever scale the graph then draws on.
TEST_F(CalculationTest, TrailerHoldsThePeakOfThePhotonSpectrum) {
  const Outcome<SpectrumResult> outcome = Calculate(typed_, DisplayQuantity::Energy);
  ASSERT_TRUE(outcome);
  const double peak = SpectrumPeak(outcome.Value().Photons, 100);
  EXPECT_EQ(CrlfLines(ReadFile(kExchangeFile))[309], NumberToText(peak * 1000));
}

TEST_F(CalculationTest, UnusableInputsAreRejectedBeforeComputing) {
  const struct {
    std::string TypedConditions::*box;
    const char* text;
    const char* message;
  } cases[] = {
      {&TypedConditions::TargetAngle, "0", "Target angle '0': its tangent is zero"},
      {&TypedConditions::TargetAngle, "-0", "Target angle '-0': its tangent is zero"},
      {&TypedConditions::TargetAngle, "1e999", "Target angle '1e999' is not a finite number"},
      {&TypedConditions::InherentFilter, "1e400",
       "Inherent filtration '1e400' is not a finite number"},
      {&TypedConditions::AluminumFilter, "-1e400",
       "Added filter (Al) '-1e400' is not a finite number"},
      {&TypedConditions::CopperFilter, "9e999", "Added filter (Cu) '9e999' is not a finite number"},
      // Everything filtered out: no photon left to normalise by.
      {&TypedConditions::CopperFilter, "1e5", "No photon passes the filtration"},
      // 180 deg with pi = 3.14159 has a tiny tangent: the escape factor overflows.
      {&TypedConditions::TargetAngle, "180", "out of the number range"}};
  for (const auto& c : cases) {
    WriteFile(kExchangeFile, "previous");
    TypedConditions typed = typed_;
    typed.*c.box = c.text;
    const Outcome<SpectrumResult> outcome = Calculate(typed);
    ASSERT_FALSE(outcome) << c.text;
    EXPECT_NE(Message(outcome.Problem()).find(c.message), std::string::npos)
        << Message(outcome.Problem());
    EXPECT_EQ(ReadFile(kExchangeFile), "previous");
  }
  // A non-finite optional filter thickness, which the filter dialog never stores.
  filters_.Add({"Lead", std::numeric_limits<double>::infinity(), {}});
  EXPECT_EQ(Message(Calculate(typed_).Problem()),
            "Optional filter (1) has a thickness that is not finite");
}

TEST_F(CalculationTest, UnwritableExchangeFileIsReported) {
  std::filesystem::create_directory(common::TemporaryPathFor(kExchangeFile));
  const Outcome<SpectrumResult> outcome = Calculate(typed_);
  ASSERT_FALSE(outcome);
  EXPECT_NE(Message(outcome.Problem()).find("B_FLUEN.dat"), std::string::npos);
}

TEST_F(CalculationTest, HvlBeyondTheSearchRangeShowsTheMarker) {
  // An aluminium so transparent that 30 mm cannot halve the beam.
  for (double& mu : table_.Aluminum)
    mu = 0.01;
  const Outcome<SpectrumResult> outcome = Calculate(typed_);
  ASSERT_TRUE(outcome);
  EXPECT_EQ(HvlText(outcome.Value().HvlAluminumMm), kHvlNotFoundText);
  EXPECT_NE(HvlText(outcome.Value().HvlCopperMm), kHvlNotFoundText);
}

TEST_F(CalculationTest, MatchingDownToANegativeInherentFiltration) {
  // A measured HVL whose interpolation lands on -0.12 mm: one fifth of the way from the trial
  // at -0.1 mm to the trial at -0.2 mm. The added 1 mm Al keeps the total aluminium positive.
  typed_.AluminumFilter = "1";
  const double h1 = TrialHvl(typed_, -0.01, Absorber::Aluminum);
  const double h2 = TrialHvl(typed_, -0.02, Absorber::Aluminum);
  const double measured_cm = h1 + 0.2 * (h2 - h1);
  const Outcome<SpectrumResult> outcome =
      Match(typed_, Absorber::Aluminum, NumberToText(measured_cm * 10));
  ASSERT_TRUE(outcome) << Message(outcome.Problem());
  EXPECT_EQ(typed_.InherentFilter, "-0.120");
  EXPECT_NEAR(TextToNumber(HvlText(outcome.Value().HvlAluminumMm)), measured_cm * 10, 0.0015);
  EXPECT_EQ(CrlfLines(ReadFile(kExchangeFile))[3], " Inherent filtration = -0.120 mmAl");
}

TEST_F(CalculationTest, MatchingUpInCopper) {
  const double h1 = TrialHvl(typed_, 0.35, Absorber::Copper);
  const double h2 = TrialHvl(typed_, 0.36, Absorber::Copper);
  ASSERT_TRUE(Match(typed_, Absorber::Copper, NumberToText(h1 + 0.5 * (h2 - h1))));  // mm Cu
  EXPECT_EQ(typed_.InherentFilter, "3.550");
}

TEST_F(CalculationTest, MatchingAtTheTypedFiltrationKeepsTheBox) {
  char exact[64];
  std::snprintf(exact, sizeof exact, "%.17g", TrialHvl(typed_, 0.25, Absorber::Copper));
  typed_.InherentFilter = "2.50";
  ASSERT_TRUE(Match(typed_, Absorber::Copper, exact));
  EXPECT_EQ(typed_.InherentFilter, "2.50");
}

// Cases the search must finish with the shipped table. Near zero aluminium the HVL is not
// monotonic in the filtration (the exposure weights of bins 11 ... 20 are not normalised), so the
// first trial steps from 0 mm move the copper HVL away from 0.04 mm before it turns and reaches
// it; and 20 mm of added aluminium calls for a strongly negative inherent filtration.
TEST_F(CalculationTest, MatchingFollowsTheStepsWhereverTheyLead) {
  std::ifstream shipped(SHIPPED_DATA_DIR "/Mus-KV.dat", std::ios::binary);
  WriteFile(kAttenuationTableFile, std::string(std::istreambuf_iterator<char>(shipped), {}));
  const Outcome<Coefficients> loaded = LoadAttenuationTable();
  ASSERT_TRUE(loaded) << Message(loaded.Problem());
  table_ = loaded.Value();
  const struct {
    const char *inherent, *aluminum;
    Absorber absorber;
    const char *measured, *matched;
  } cases[] = {{"0", "0", Absorber::Copper, "0.04", "0.483"},
               {"2.5", "20", Absorber::Aluminum, "3", "-17.824"}};
  for (const auto& c : cases) {
    TypedConditions typed = typed_;
    typed.InherentFilter = c.inherent;
    typed.AluminumFilter = c.aluminum;
    const Outcome<SpectrumResult> outcome = Match(typed, c.absorber, c.measured);
    ASSERT_TRUE(outcome) << Message(outcome.Problem());
    EXPECT_EQ(typed.InherentFilter, c.matched) << c.measured;
    const std::optional<double>& hvl = c.absorber == Absorber::Aluminum
                                           ? outcome.Value().HvlAluminumMm
                                           : outcome.Value().HvlCopperMm;
    EXPECT_EQ(HvlText(hvl), FormatNumber(TextToNumber(c.measured), kPatternHvl));
  }
}

TEST_F(CalculationTest, UnreachableHvlEndsTheSearchWithAMessage) {
  WriteFile(kExchangeFile, "previous");
  const struct {
    const char* measured;
    bool aluminum;
  } cases[] = {// beyond the HVL search range (30 mm Al / 10 mm Cu)
               {"40", true},
               {"12", false},
               // below any HVL: the negative filtration overflows the model
               {"0", true},
               {"-1", false},
               // above the hardest beam's HVL (about 14 mm Al at 100 kV): the step bound
               {"25", true}};
  for (const auto& c : cases) {
    TypedConditions typed = typed_;
    const Outcome<SpectrumResult> outcome =
        Match(typed, c.aluminum ? Absorber::Aluminum : Absorber::Copper, c.measured);
    ASSERT_FALSE(outcome);
    EXPECT_NE(Message(outcome.Problem()).find(std::string("The measured HVL ") + c.measured),
              std::string::npos)
        << Message(outcome.Problem());
    EXPECT_EQ(typed.InherentFilter, "2.5");
    EXPECT_EQ(ReadFile(kExchangeFile), "previous");
  }
}

}  // namespace
}  // namespace engine::testing
