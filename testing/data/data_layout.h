// Minimal readers of the shipped data files, one per layout, each checking the layout rules
// that both programs rely on. Every reader returns the table it read and a list of problems
// (file, line and what is wrong); an empty list means the file obeys its layout.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace datafiles {

// Full path of a shipped data file.
std::string DataPath(const std::string& name);

// Names of the shipped files whose name ends with `extension` (".ele", ".mix"), sorted.
std::vector<std::string> DataFilesWithExtension(const std::string& extension);

// Lines without their line ends; false when the file cannot be read.
bool ReadLines(const std::string& path, std::vector<std::string>& lines);

// Columns first..last (1-based, inclusive) of a line, blank padded when the line is short.
std::string Columns(const std::string& line, int first, int last);

// A fixed field as the simulator reads it: blanks ignored, an explicit point overrides the
// implied decimals, exponent with E or D. Empty optional when the field is not a number.
std::optional<double> ParseFixedField(const std::string& field, int impliedDecimals);

// A whole blank-separated item as a decimal real; empty optional when it is not one.
std::optional<double> ParseItem(const std::string& item);

// Items of a text separated by blanks, tabs, commas and line ends.
std::vector<std::string> SplitItems(const std::string& text);

bool HasDecimalPoint(const std::string& text);

// ---- Material attenuation file (.ele, .mix): name, density, row count, fixed rows ----

inline constexpr int kCalculatorMaxRows = 110;
inline constexpr int kSimulatorMaxRows = 80;
inline constexpr int kNameColumns = 30;

struct MaterialRow {
  double energyMeV = 0.0;
  double coherent = 0.0;  // cm^2/g
  double incoherent = 0.0;
  double photoelectric = 0.0;
  double Total() const { return (coherent + incoherent) + photoelectric; }
};

struct MaterialTable {
  std::string name;
  double density = 0.0;
  std::vector<MaterialRow> rows;
};

// Reads the file both ways (blank-separated values and fixed columns with three implied
// decimals) and reports every place where the layout or content rules are broken or the two
// readings disagree.
MaterialTable ReadMaterial(const std::string& fileName, std::vector<std::string>& problems);

// Pairs of rows with the same energy (absorption edges): index of the first row of each pair.
std::vector<size_t> EdgePairs(const MaterialTable& table);

// Total mass attenuation coefficient at `energyMeV`, interpolated log-log between the row at
// or below it and the first row strictly above it (an edge pair is never interpolated across).
double InterpolateTotal(const MaterialTable& table, double energyMeV);

// ---- Grid tables: 300 rows, row i for the energy 0.5 * i keV ----

inline constexpr int kGridBins = 300;
inline constexpr double kGridStepKeV = 0.5;

struct AttenuationTable {  // Mus-KV.dat, indices 1..300 (0 unused)
  std::vector<double> tungsten, aluminum, copper, airEnergy;
};

// Mus-KV.dat: a stream of 1500 free-format numbers, five per record, each with a point.
AttenuationTable ReadMusKv(std::vector<std::string>& problems);

// PbMus.dat: columns 1-5 energy (1 implied decimal), 6-16 lead coefficient (3 implied).
std::vector<double> ReadPbMus(std::vector<std::string>& problems);

// ---- Water.xfs and the other scattering files STEM.xfs: 45 rows, x in 1-10, F in 11-22, S in
// 23-34 ----

inline constexpr int kScatterRows = 45;

struct ScatterTable {
  std::vector<double> x, formFactor, scatterFunction;  // 0-based, kScatterRows each
};

ScatterTable ReadScatterFile(const std::string& file, std::vector<std::string>& problems);
inline ScatterTable ReadWaterXfs(std::vector<std::string>& problems) {
  return ReadScatterFile("Water.xfs", problems);
}

// ---- Phantom.dat: five free reals, then the result file name in columns 1-30 ----

struct RunParameters {
  double leadMm = 0.0, phantomCm = 0.0, fieldCm = 0.0, ffdCm = 0.0, histories = 0.0;
  std::string resultName;
};

RunParameters ReadPhantom(std::vector<std::string>& problems);

}  // namespace datafiles
