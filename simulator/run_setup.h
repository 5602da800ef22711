// What a run needs besides the physics: the names of its files, the check that the result can be
// written before the simulation starts, the fingerprint that ties a partial file to its inputs,
// and the limits of the tallies that the run's geometry exceeds.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "input_data.h"

namespace phantomrun {

// The companion file of a result file: the name with its extension replaced by ".h5"
// (Result.dat -> Result.h5; a name without extension, or one ending in .h5, gets ".h5" added).
std::string companionFileName(const std::string& resultName);

// The partial file of share K of N: NAME.partK-N.h5.
std::string partialFileName(const std::string& resultName, int32_t part, int32_t parts);

// Why a file of this name could not be created in its folder (the folder is missing, is not a
// folder, cannot be written or refuses new files when tried), or nothing when it can.
std::optional<std::string> folderProblem(const std::string& fileName);

// The first nine lines of B_FLUEN.dat as they stand in the file, line ends removed.
std::array<std::string, 9> fullHeaderLines(const std::string& content);

// Hash of bytes (64-bit FNV-1a) as 16 hexadecimal digits.
std::string hashText(const std::string& bytes);

struct Fingerprint {
  std::string combined;
  std::vector<std::array<std::string, 2>> files;  // name, hash of its bytes
};

// Every input file's bytes, the run parameters that enter the simulation (with the histories
// after --histories), the seed, the chunk size and the program version.
Fingerprint fingerprintOf(const std::vector<std::array<std::string, 2>>& namesAndContents,
                          const RunParameters& parameters, uint64_t seed,
                          const std::string& version);

// Warnings, one line each, for a geometry whose beam or phantom exceed what the film (40 x 40
// cm) or the slice maps (20 cm deep) can score: those scores are dropped without a word.
std::vector<std::string> tallyLimitWarnings(const RunParameters& parameters);

// The input files of a run, in the order they are read from the working folder.
inline constexpr std::array<const char*, 5> InputFiles = {"Water.mix", "Water.xfs", "PbMus.dat",
                                                          "B_FLUEN.dat", "Phantom.dat"};

// When input files are missing from the working folder, a report of every one of them at once:
// where they were looked for and where the shipped copies are ("looked for Water.mix in /home/u;
// the shipped copy is in /usr/share/xray-toolset", then the others). Empty when none is missing.
std::vector<std::string> missingInputLines();

// The result file name a run uses when no --result is given. The console run without options
// takes columns 1-30 of Phantom.dat line 6, as described; a run with options takes the whole
// line. `cutWarning` is set when the two differ and the cut name is used.
std::string resultNameOf(const RunParameters& parameters, bool wholeLine, std::string& cutWarning);

// Local time "YYYY-MM-DDTHH:MM:SS".
std::string localTimeText();

}  // namespace phantomrun
