// physicscheck: the numbers of the validation report that need the project's own code.
//
//   physicscheck sampling --xfs Water.xfs --samples N --out DIR
//     histograms of sampled scattering angles (incoherent and coherent, with the shipped water
//     table and with a unit scattering function / form factor, at 20, 60 and 150 keV, from the
//     Philox generator of seeded runs and from the reference generator) against the expected
//     distributions, with chi-square: DIR/sampling-bins.csv and DIR/sampling-summary.csv.
//   physicscheck data --out DIR
//     the shipped attenuation and energy-absorption coefficients at the energies of the
//     published reference values: DIR/data-deviation.csv.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "angular_sampling.h"
#include "cli/command_line.h"
#include "testing/data/data_layout.h"
#include "testing/data/nist_reference.h"
#include "simulator/input_data.h"
#include "simulator/philox_uniforms.h"
#include "simulator/scattering.h"
#include "simulator/tallies.h"
#include "simulator/uniform_generator.h"

namespace {

using validation::Interaction;

// Equal-probability bins give each bin the same expected count, samples / 40; with the default
// 1,000,000 samples that is 25,000 per bin.
constexpr int32_t Bins = 40;                        // of equal expected probability
constexpr double Energies[] = {20.0, 60.0, 150.0};  // keV
// Every Philox case restarts from this seed at history 0, so all 12 Philox histograms draw from
// the same start of the stream.
constexpr uint64_t PhiloxSeed = 20261213;           // any fixed seed: the report reruns alike

struct Case {
  Interaction kind;
  bool waterTable;  // the shipped table, or the unit function
  double energy;
  bool reference;  // the reference generator, or Philox
};

// Samples cos(theta) of one scattering of a photon flying along +z, outside the slice so that
// nothing is scored.
template <class Uniforms>
std::vector<int64_t> histogram(const phantomrun::ScatterData& data, phantomrun::Tallies& tallies,
                               Uniforms& uniforms, const Case& c, const std::vector<double>& edges,
                               int64_t samples) {
  // One counter per bin: n + 1 edges make n bins, and binOf puts cosines at either end into the
  // end bins.
  std::vector<int64_t> counts(edges.size() - 1, 0);
  for (int64_t n = 0; n < samples; ++n) {
    // A fresh default state for each sample, so each draw starts the same way and does not carry
    // on from the previous sample's outcome.
    phantomrun::PhotonState p;
    // The energies 20, 60 and 150 keV are exact in float, so narrowing them loses nothing.
    p.energy = static_cast<float>(c.energy);
    p.y = 0.0f;
    // Only the incoherent sampler is given the tallies.
    if (c.kind == Interaction::Incoherent)
      phantomrun::incoherentScattering(data, tallies, uniforms, p);
    else
      phantomrun::coherentScattering(data, uniforms, p);
    // The sampler leaves its result in cosTheta, and only that is histogrammed.
    ++counts[validation::binOf(edges, p.cosTheta)];
  }
  return counts;
}

// Runs 2 interactions × 2 tables × 3 energies × 2 generators = 24 histograms, each giving one
// summary row and Bins rows of bins; returns 0, or 1 if either output stream has failed.
int runSampling(const std::string& xfs, int64_t samples, const std::filesystem::path& out) {
  const phantomrun::ScatterTable water = phantomrun::loadScatterTable(xfs);
  std::ofstream bins(out / "sampling-bins.csv");
  std::ofstream summary(out / "sampling-summary.csv");
  bins.precision(10);
  summary.precision(10);
  bins << "interaction,table,energy_keV,generator,bin,cos_low,cos_high,observed,expected,free\n";
  summary << "interaction,table,energy_keV,generator,samples,bins,chi2,dof,chi2_free\n";
  // A single Tallies object is shared by every case.
  auto tallies = std::make_unique<phantomrun::Tallies>();
  for (Interaction kind : {Interaction::Incoherent, Interaction::Coherent}) {
    for (bool waterTable : {false, true}) {
      // withUnitFunction takes its table by value, so `water` stays unchanged for the next
      // interaction.
      const phantomrun::ScatterTable table =
          waterTable ? water : validation::withUnitFunction(water, kind);
      auto data = std::make_unique<phantomrun::ScatterData>();
      // The samplers read ScatterData rather than the table, so it is rebuilt for each table
      // variant.
      phantomrun::fillScatterData(*data, table);
      for (double e : Energies) {
        const auto expected = validation::cumulativeOf(
            [&](double c) { return validation::tableDensity(table, kind, e, c); });
        const auto free =
            validation::cumulativeOf([&](double c) { return validation::freeDensity(kind, e, c); });
        // The edges come from the expected distribution, so pExpected is about 1/40 per bin; pFree
        // reuses the same edges, so both chi-squares compare the same counts.
        const std::vector<double> edges = validation::equalProbabilityEdges(expected, Bins);
        const std::vector<double> pExpected = validation::binProbabilities(expected, edges);
        const std::vector<double> pFree = validation::binProbabilities(free, edges);
        for (bool reference : {false, true}) {
          const Case c{kind, waterTable, e, reference};
          std::vector<int64_t> counts;
          // Each case starts a new generator, so a case's counts do not depend on how many cases
          // ran before it.
          if (reference) {
            phantomrun::UniformGenerator g;
            phantomrun::initialise(g);
            counts = histogram(*data, *tallies, g, c, edges, samples);
          } else {
            phantomrun::PhiloxUniforms g(PhiloxSeed);
            g.startHistory(0);
            counts = histogram(*data, *tallies, g, c, edges, samples);
          }
          const char* kindName = kind == Interaction::Incoherent ? "incoherent" : "coherent";
          const char* tableName = waterTable ? "water" : "unit";
          const char* generator = reference ? "reference" : "philox";
          const validation::ChiSquare chi = validation::chiSquare(counts, pExpected);
          // The same counts tested against the free-particle law, reported as chi2_free.
          const validation::ChiSquare chiFree = validation::chiSquare(counts, pFree);
          summary << kindName << ',' << tableName << ',' << e << ',' << generator << ',' << samples
                  << ',' << Bins << ',' << chi.value << ',' << chi.degrees << ',' << chiFree.value
                  << '\n';
          // This assumes equalProbabilityEdges returned Bins + 1 edges, since edges[b + 1] and
          // counts[b] are indexed with b < Bins.
          for (int32_t b = 0; b < Bins; ++b) {
            bins << kindName << ',' << tableName << ',' << e << ',' << generator << ',' << b << ','
                 << edges[b] << ',' << edges[b + 1] << ',' << counts[b] << ',' << pExpected[b]
                 << ',' << pFree[b] << '\n';
          }
        }
      }
    }
  }
  // Checked only after all rows are written: a stream that failed to open or write gives status 1.
  return bins && summary ? 0 : 1;
}

int runData(const std::filesystem::path& out) {
  using namespace datafiles;
  std::vector<std::string> problems;
  // The readers add their problems to `problems` instead of throwing; any problem stops the
  // command before the CSV is created.
  const AttenuationTable grid = ReadMusKv(problems);
  const std::vector<double> lead = ReadPbMus(problems);
  for (const std::string& p : problems)
    std::cerr << "physicscheck: " << p << '\n';
  if (!problems.empty())
    return 1;
  std::ofstream csv(out / "data-deviation.csv");
  csv.precision(10);
  csv << "quantity,file,energy_keV,shipped,reference,tolerance\n";
  // Maps a reference energy to the nearest grid row by rounding e / kGridStepKeV, so a reference
  // between grid points is compared with the nearest row, not an interpolated value.
  const auto bin = [](double e) { return static_cast<size_t>(std::lround(e / kGridStepKeV)); };
  struct GridCase {
    const char* quantity;
    const char* file;
    // Held by reference; the array of cases is used only while grid, lead and the reference tables
    // are in scope.
    const std::vector<double>& column;
    const std::vector<Reference>& reference;
    // The air column is already mu_en/rho, so its factor is 1.0.
    double density;  // turns the reference mu/rho into the file's linear coefficient
    double tolerance;
  };
  const GridCase gridCases[] = {
      {"tungsten mu", "Mus-KV.dat", grid.tungsten, kNistTungsten, kNistDensityTungsten,
       kGridTolerance},
      {"aluminium mu", "Mus-KV.dat", grid.aluminum, kNistAluminium, kNistDensityAluminium,
       kGridTolerance},
      {"copper mu", "Mus-KV.dat", grid.copper, kNistCopper, kNistDensityCopper, kGridTolerance},
      {"air mu_en/rho", "Mus-KV.dat", grid.airEnergy, kNistAirEnergyAbsorption, 1.0, kAirTolerance},
      {"lead mu", "PbMus.dat", lead, kNistLead, kNistDensityLead, kGridTolerance},
  };
  for (const GridCase& c : gridCases) {
    for (const Reference& r : c.reference) {
      csv << c.quantity << ',' << c.file << ',' << r.energyKeV << ',' << c.column[bin(r.energyKeV)]
          << ',' << r.value * c.density << ',' << c.tolerance << '\n';
    }
  }
  struct MaterialCase {
    const char* file;
    const std::vector<Reference>& reference;
  };
  // The references in these temporaries bind to the reference tables themselves, not to copies.
  for (const MaterialCase& c :
       {MaterialCase{"Water.mix", kNistWater}, MaterialCase{"Al.ele", kNistAluminium},
        MaterialCase{"Pb.ele", kNistLead}}) {
    // `problems` is empty at this point because of the earlier return, so anything printed below
    // comes from these material reads.
    const MaterialTable table = ReadMaterial(c.file, problems);
    for (const Reference& r : c.reference) {
      csv << "mu/rho," << c.file << ',' << r.energyKeV << ','
          << InterpolateTotal(table, r.energyKeV / 1000.0) << ',' << r.value << ','
          << kMaterialTolerance << '\n';
    }
  }
  for (const std::string& p : problems)
    std::cerr << "physicscheck: " << p << '\n';
  return csv && problems.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  auto app = xray::cli::makeApp("physicscheck",
                                "Numbers of the validation report: sampled scattering angles "
                                "and the shipped coefficients against reference values.");
  // Exactly one subcommand is required, so when `sampling` is not parsed, `data` was.
  app->require_subcommand(1);
  // Both subcommands write into this one variable; the default is the current folder.
  std::string out = ".";
  std::string xfs = "Water.xfs";
  int64_t samples = 1000000;
  CLI::App* sampling = app->add_subcommand("sampling", "Histograms of sampled angles");
  sampling->add_option("--xfs", xfs, "Water scattering table")->check(CLI::ExistingFile);
  sampling->add_option("--samples", samples, "Samples per histogram")->check(CLI::PositiveNumber);
  sampling->add_option("--out", out, "Output folder")->check(CLI::ExistingDirectory);
  CLI::App* data = app->add_subcommand("data", "Shipped coefficients against reference values");
  data->add_option("--out", out, "Output folder")->check(CLI::ExistingDirectory);
  // A status is returned when the program should exit here instead of running, for example after
  // help or a bad option.
  if (const auto status = xray::cli::parse(*app, argc, argv, std::cout, std::cerr))
    return *status;
  // Any std::exception thrown while a command runs ends the program with status 1 after printing
  // its message.
  try {
    if (sampling->parsed())
      return runSampling(xfs, samples, out);
    return runData(out);
  } catch (const std::exception& e) {
    std::cerr << "physicscheck: " << e.what() << '\n';
    return 1;
  }
}
