// The five input files of a run and the tables derived from them right after loading: the
// phantom material (Water.mix), water's scattering data (Water.xfs), lead's attenuation
// (PbMus.dat), the source spectrum (B_FLUEN.dat) and the run parameters (Phantom.dat).
//
// Every loader rejects data the transport could not use safely with an InputError naming the
// file, the line and the problem, so that no table search can run off its table later.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/energy_grid.h"

namespace phantomrun {

// The material table holds at most 80 energy rows.
constexpr int32_t MaxMaterialRows = 80;
// A study's materials may have up to 110 rows, as many as the calculator reads.
constexpr int32_t StudyMaterialRows = 110;
// Water.xfs tabulates F(x) and S(x) at 45 momentum transfers.
constexpr int32_t ScatterRows = 45;
// The energy grid shared with the spectrum calculator (common/energy_grid.h): bin i stands for
// 0.5 i keV.
constexpr int32_t SpectrumBins = common::kEnergyBins;
// Columns kept of every text line (material name, spectrum headers, result file name).
constexpr int TextWidth = 30;
// Above this momentum transfer (per Angstrom) the incoherent scattering function is taken as
// saturated; the scatter table must reach beyond it.
constexpr float ScatterFunctionLimit = 10.0f;

// Material files give energies in MeV; the simulator works in keV.
constexpr double KeVPerMeV = 1000.0;

struct InputError : std::runtime_error {
  InputError(const std::string& file, int line, const std::string& problem);
  // line 0: the problem concerns the file as a whole.
  std::string file;
  int line;
  std::string problem;  // the problem alone, without the file and line
};

struct MaterialTable {
  std::string name;          // columns 1-30 of line 1, kept but not used
  float density = 0.0f;      // g/cm3
  int32_t rowCount = 0;      // N, 1..80 (1..110 for a study's materials)
  int32_t firstRowLine = 0;  // line number of row 1 in the file, for error reports
  // Rows 1..N, element 0 unused: energy in keV, the three mass attenuation coefficients in cm2/g.
  std::array<float, StudyMaterialRows + 1> energy{};
  std::array<float, StudyMaterialRows + 1> coherent{};
  std::array<float, StudyMaterialRows + 1> incoherent{};
  std::array<float, StudyMaterialRows + 1> photoelectric{};
};

struct ScatterTable {
  // Rows 1..45, element 0 unused.
  std::array<float, ScatterRows + 1> x{};                // sin(theta/2)/lambda, per Angstrom
  std::array<float, ScatterRows + 1> formFactor{};       // coherent form factor F(x)
  std::array<float, ScatterRows + 1> scatterFunction{};  // incoherent scattering function S(x)
  float scatterMax = 0.0f;                          // S at the last row, the largest value of S
  std::array<float, ScatterRows + 1> cumulative{};  // normalised cumulative distribution
  float cumulativeTop = 0.0f;                       // cumulative[45]
};

struct LeadTable {
  std::array<float, SpectrumBins + 1> lead{};  // 1/cm at bin energy 0.5 i keV, element 0 unused
};

struct SpectrumTable {
  std::array<std::string, 10> header;  // lines 1..9, 30 bytes each, element 0 unused
  // Bins 1..300 normalised to sum 1; element 301 stays 0 for a bin limit of 301.
  std::array<float, SpectrumBins + 2> weight{};
  int32_t binLimit = 0;  // one past the last non-zero bin
};

struct RunParameters {
  float leadThickness = 0.0f;     // mm
  float phantomThickness = 0.0f;  // cm, also the depth of the film plane
  float fieldSize = 0.0f;         // cm, at the film plane
  float ffd = 0.0f;               // focus-to-film distance, cm
  float histories = 0.0f;         // photons, shared out over the bins
  std::string resultFileName;     // columns 1-30 without trailing blanks; may be empty
  std::string resultFileLine;     // the whole line, without trailing blanks
  int32_t historiesLine = 0;      // line number of the histories value, for error reports
  // Values read as described but likely not as meant (a decimal comma), one message each
  // naming the file, the line, the text and the value used.
  std::vector<std::string> warnings;
};

struct InputData {
  MaterialTable material;
  ScatterTable scatter;
  LeadTable lead;
  SpectrumTable spectrum;
  RunParameters parameters;
};

// The loaders, each reading one file by name.
MaterialTable loadMaterialTable(const std::string& fileName);
ScatterTable loadScatterTable(const std::string& fileName);
LeadTable loadLeadTable(const std::string& fileName);
SpectrumTable loadSpectrumTable(const std::string& fileName);
RunParameters loadRunParameters(const std::string& fileName);

// The whole text of an input file; throws InputError when it cannot be opened or read.
std::string readInputFile(const std::string& fileName);

// The parsing halves of the loaders: `content` is the whole text of the file `fileName`, which
// is named in error reports only. Each performs the same checks and derivations as its loader.
// `maxRows`: 80 for the described run's Water.mix, StudyMaterialRows for a study's materials.
MaterialTable parseMaterialTable(const std::string& fileName, std::string_view content,
                                 int32_t maxRows = MaxMaterialRows);
ScatterTable parseScatterTable(const std::string& fileName, std::string_view content);
LeadTable parseLeadTable(const std::string& fileName, std::string_view content);
SpectrumTable parseSpectrumTable(const std::string& fileName, std::string_view content);
RunParameters parseRunParameters(const std::string& fileName, std::string_view content);

// Derived tables, applied by the loaders right after reading.
void buildCumulativeTable(ScatterTable& table);
void normaliseSpectrum(SpectrumTable& table);

// Number of histories of bin ib: its weight times the histories, truncated toward zero.
int32_t binPhotonCount(const SpectrumTable& spectrum, float histories, int32_t ib);

// Highest photon energy the run simulates, 0.5 (NB - 1) keV.
float highestPhotonEnergy(const SpectrumTable& spectrum);

// Checks across files: the material table must enclose every simulated energy with positive
// coefficients, and every bin's photon count must fit a 32-bit integer, with at least one photon
// in all (a run without photons has no figure to show).
void checkMaterialCoversSpectrum(const MaterialTable& material, const SpectrumTable& spectrum,
                                 const std::string& materialFile);
// The same for photon energies up to `highest` keV.
void checkMaterialCovers(const MaterialTable& material, float highest,
                         const std::string& materialFile);
void checkHistories(const SpectrumTable& spectrum, const RunParameters& parameters,
                    const std::string& parametersFile);

// The names the five input files are read by: their bare names in the working directory, the
// three data files in the folder of --data, or for a study the run parameters from the study.
struct InputFileNames {
  std::string material = "Water.mix";
  std::string scatter = "Water.xfs";
  std::string lead = "PbMus.dat";
  std::string spectrum = "B_FLUEN.dat";
  std::string parameters = "Phantom.dat";  // the file named when the histories do not fit
};

// The bare names, with Water.mix, Water.xfs and PbMus.dat in `dataFolder` when it is not empty.
InputFileNames inputFilesIn(const std::string& dataFolder);

// The five files, in their fixed order, with the checks. `histories` (phantomrun --histories)
// replaces the number of Phantom.dat before the check that every bin's count fits. With
// `preset` the run parameters are those given instead of Phantom.dat's.
InputData loadInputData(std::optional<float> histories = std::nullopt,
                        const InputFileNames& files = {}, const RunParameters* preset = nullptr);

}  // namespace phantomrun
