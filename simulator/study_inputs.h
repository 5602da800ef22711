// The inputs of a study: its spectrum as photon energies with weights (from an exchange file, a
// two-column CSV or one energy), and the materials in the beam (the slab's, the surroundings',
// the lead sheet's), each a material file and, for the scattering media, its scattering file.
// Data files are looked up in the folder of --data, else in the working folder and then in the
// shipped data folder. Every problem is an InputError naming the file and the line.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "input_data.h"
#include "study.h"

namespace phantomrun::study {

struct SpectrumLine {
  double energy = 0.0;  // keV
  double weight = 0.0;  // normalised: the weights add up to 1
};

struct StudySpectrum {
  std::vector<SpectrumLine> lines;  // increasing energies
  // An exchange file's nine header lines (element 0 unused), as the result file copies them;
  // blank for the other sources.
  std::array<std::string, 10> header;
  std::string description;  // one line: where the spectrum came from
};

// The two-column CSV: energy (keV) and relative photon fluence per bin, comma separated; blank
// lines and lines starting with '#' are skipped, and so is a first line of column names. Energies
// increase strictly and lie in (0, 150] keV as photon energies; weights are not negative and not
// all zero. `energies` says how to read the first column; when absent, a comment or column-name
// line must say "lower edge" or "centre".
StudySpectrum parseCsvSpectrum(const std::string& fileName, const std::string& content,
                               std::optional<CsvEnergies> energies);

// The spectrum of the study.
StudySpectrum loadStudySpectrum(const Study& study);

// The file `name` of the data folder: in `dataFolder` when given, else in the working folder
// when it is there, else in the shipped data folder when it is there, else the working
// folder's name (whose loading then reports it missing).
std::string dataFile(const std::string& name, const std::string& dataFolder);

// A material in the beam: its attenuation table and, for a scattering medium, its scattering
// functions.
struct Medium {
  std::string name;  // the stem, as the study names it
  std::string materialFile;
  std::string scatterFile;
  MaterialTable material;
  ScatterTable scatter;
};

// STEM.mix (or STEM.ele) and, when `scatters`, STEM.xfs; the table must enclose the photon
// energies up to `highest` keV.
Medium loadMedium(const std::string& stem, bool scatters, float highest,
                  const std::string& dataFolder);

}  // namespace phantomrun::study
