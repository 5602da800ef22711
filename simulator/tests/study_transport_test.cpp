// A study's transport against physics it must reproduce: narrow-beam transmission of water, the
// lead sheet's weight, the fluence of the two source direction rules at the receptor, and sums
// that do not depend on the threads.
#include <gtest/gtest.h>

#include <cmath>

#include "study_file.h"
#include "study_runner.h"

namespace phantomrun::study {
namespace {

Study studyOf(const std::string& text, const std::vector<std::string>& overrides = {}) {
  return parseStudy(text, "t.toml", overrides, "");
}

struct Outcome {
  StudySums sums;
  std::vector<RegionResult> regions;
};

Outcome run(const Study& s, int32_t threads = 1) {
  const PreparedStudy p = prepareStudy(s, STUDY_DATA_DIR);
  Outcome r;
  r.sums = runStudySeeded(*p.tables, p.plan, s.seed, threads, nullptr);
  r.regions = regionResults(s, r.sums);
  return r;
}

// A pencil-like beam of 60 keV through water onto a receptor 100 cm from the source.
const std::string Narrow = R"(
[run]
histories = 200000
seed = 3
[source]
spectrum = "mono"
energy_kev = 60.0
source_to_receptor_cm = 100.0
field_width_cm = 0.1
field_height_cm = 0.1
[slab]
thickness_cm = 5.0
[lead]
cover = "none"
[[roi]]
name = "spot"
x_cm = [-0.5, 0.5]
y_cm = [-0.5, 0.5]
)";

// Published total mass attenuation coefficients with coherent scattering (NIST XCOM) at 60 keV,
// cm2/g: water and lead (lead at 11.35 g/cm3).
constexpr double WaterMuRho60 = 0.2059;
constexpr double LeadMu60 = 5.021 * 11.35;

TEST(StudyTransport, NarrowBeamTransmissionOfWater) {
  const Outcome r = run(studyOf(Narrow));
  const double transmitted = r.regions[0].primary.value / 60.0;
  const double expected = std::exp(-WaterMuRho60 * 5.0);
  // Within 1.5 %: the data's coefficients (xraylib) and the statistics (0.3 %).
  EXPECT_NEAR(transmitted / expected, 1.0, 0.015);
}

TEST(StudyTransport, LeadSheetWeightsThePhotonsUnderIt) {
  const std::string both = Narrow + R"(
[[roi]]
name = "beside"
x_cm = [-20, -0.5]
y_cm = [-20, 20]
)";
  const Study open = studyOf(both);
  const Outcome bare = run(open);
  // The same histories draw the same numbers: the sheet changes only their weights.
  const Outcome whole = run(studyOf(both, {"lead.cover=whole", "lead.thickness_mm=0.1"}));
  const double ratio = whole.regions[0].primary.value / bare.regions[0].primary.value;
  EXPECT_NEAR(ratio, std::exp(-LeadMu60 * 0.01), 0.01 * ratio);
  EXPECT_NEAR(whole.regions[1].total.value / bare.regions[1].total.value, ratio, 1e-9);
  // Half: the line from the source crosses the entrance face at x >= 0 for about half the
  // photons of this centred beam; the scatter at x < -0.5 cm then lies between.
  const Outcome half = run(studyOf(both, {"lead.cover=half", "lead.thickness_mm=0.1"}));
  EXPECT_LT(half.regions[1].total.value, bare.regions[1].total.value);
  EXPECT_GT(half.regions[1].total.value, whole.regions[1].total.value);
}

// Photons per unit area at the receptor, relative to the centre, for a corner ROI: isotropic
// emission gives cos^3 of the angle to the axis; the described rule (the angles across x and y
// each uniform) gives cos^2 of each of the two angles.
TEST(StudyTransport, DirectionRulesGiveTheirFluenceAtTheReceptor) {
  const std::string open = R"(
[run]
histories = 400000
[source]
spectrum = "mono"
energy_kev = 60.0
source_to_receptor_cm = 50.0
field_width_cm = 40.0
field_height_cm = 40.0
[slab]
material = "Air"
thickness_cm = 0.001
[lead]
cover = "none"
[[roi]]
name = "centre"
x_cm = [-2, 2]
y_cm = [-2, 2]
[[roi]]
name = "corner"
x_cm = [16, 20]
y_cm = [16, 20]
)";
  const double d = 50.0, c = 18.0;
  const double cosCorner = d / std::sqrt(d * d + 2 * c * c);
  const double cosAxis = d / std::sqrt(d * d + c * c);
  struct Case {
    const char* rule;
    double expected;
  };
  for (const Case& k :
       {Case{"isotropic", std::pow(cosCorner, 3)}, Case{"described", std::pow(cosAxis, 4)}}) {
    const Outcome r = run(studyOf(open, {std::string("source.directions=") + k.rule}));
    const Estimate& centre = r.regions[0].total;
    const Estimate& corner = r.regions[1].total;
    const double ratio = corner.value / centre.value;
    const double error =
        ratio * std::hypot(corner.error / corner.value, centre.error / centre.value);
    // The ROIs are 4 cm wide: the fluence varies across them by a little (second order).
    EXPECT_NEAR(ratio, k.expected, 3 * error + 0.01) << k.rule;
  }
}

// A detector layer scores each crossing with its interaction probability over the oblique path:
// the same photons (the layer draws no numbers) give, per ROI, the mean detection efficiency,
// which at the corner follows from the centre's by the longer path, 1 - (1 - eff)^(1 / cos).
TEST(StudyTransport, DetectorLayerTakesTheObliquePath) {
  const std::string open = R"(
[run]
histories = 100000
[source]
spectrum = "mono"
energy_kev = 60.0
source_to_receptor_cm = 50.0
field_width_cm = 40.0
field_height_cm = 40.0
directions = "isotropic"
[slab]
material = "Air"
thickness_cm = 0.001
[lead]
cover = "none"
[[roi]]
name = "centre"
x_cm = [-0.5, 0.5]
y_cm = [-0.5, 0.5]
[[roi]]
name = "corner"
x_cm = [18.5, 19.5]
y_cm = [18.5, 19.5]
)";
  const Outcome photons = run(studyOf(open, {"receptor.quantity=counts"}));
  const std::vector<std::string> layer = {"receptor.layer_material=CsI",
                                          "receptor.layer_thickness_mm=0.2"};
  std::vector<std::string> counting = layer, absorbing = layer;
  counting.push_back("receptor.quantity=counts");
  absorbing.push_back("receptor.quantity=absorbed_energy");
  const Outcome counted = run(studyOf(open, counting));
  const Outcome absorbed = run(studyOf(open, absorbing));
  const double centre = counted.regions[0].total.value / photons.regions[0].total.value;
  const double corner = counted.regions[1].total.value / photons.regions[1].total.value;
  const double cosCorner = 50.0 / std::sqrt(50.0 * 50.0 + 2 * 19.0 * 19.0);
  EXPECT_GT(centre, 0.05);
  EXPECT_LT(centre, 0.95);
  EXPECT_NEAR(corner, 1.0 - std::pow(1.0 - centre, 1.0 / cosCorner), 0.005);
  // Every interacting photon gives at most its energy, and photoelectric absorption dominates
  // in CsI at 60 keV.
  const double perCount = absorbed.regions[0].total.value / counted.regions[0].total.value;
  EXPECT_LT(perCount, 60.0);
  EXPECT_GT(perCount, 0.9 * 60.0);
  // A layer without the quantity that uses it is a contradiction.
  EXPECT_THROW(studyOf(open, layer), StudyFileError);
}

TEST(StudyTransport, SumsDoNotDependOnTheThreads) {
  const Study s = studyOf(Narrow, {"run.histories=40000", "slab.thickness_cm=10"});
  const Outcome one = run(s, 1);
  const Outcome three = run(s, 3);
  EXPECT_EQ(one.sums.histories, three.sums.histories);
  EXPECT_TRUE(one.sums.sum == three.sums.sum);
  EXPECT_TRUE(one.sums.squares == three.sums.squares);
  ASSERT_EQ(one.sums.regions.size(), 1u);
  EXPECT_TRUE(one.sums.regions[0].scattered == three.sums.regions[0].scattered);
  EXPECT_TRUE(one.sums.regions[0].product == three.sums.regions[0].product);
}

}  // namespace
}  // namespace phantomrun::study
