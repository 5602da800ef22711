// A seeded Monte Carlo run inside the Python process: the inputs of `phantomrun --seed` (the five
// files, the histories, the seed, the threads), the same simulator calls, and the run's
// companion values; the result and companion files only when asked for and only after a
// complete run. No Python here: progress and stopping go through a callback.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/companion/companion_data.h"

namespace xray_python {

// The input files in the order phantomrun reads them, each as the name shown in messages and
// its bytes.
inline constexpr std::array<const char*, 5> kRunFileNames = {"Water.mix", "Water.xfs", "PbMus.dat",
                                                             "B_FLUEN.dat", "Phantom.dat"};
using RunFiles = std::array<std::array<std::string, 2>, kRunFileNames.size()>;

struct RunRequest {
  RunFiles Inputs;
  std::optional<float> Histories;  // instead of the run parameters' (as --histories)
  uint64_t Seed = 0;
  int32_t Threads = 0;     // 0: every core the process may use
  std::string ResultFile;  // written (with its companion file) when not empty
};

struct RunOutcome {
  phantomrun::companion::CompanionData Companion;
  std::vector<std::string> Warnings;  // scores the film or the slice maps cannot hold
  std::string Written;                // the files written, or empty
};

// Called on the calling thread about twice a second with the histories done and the total;
// false ends the run early (nothing is written and RunSeeded returns nothing).
using RunProgress = std::function<bool(uint64_t done, uint64_t total)>;

// The run. Throws phantomrun::InputError for unusable inputs and std::runtime_error for a result
// that cannot be written, both naming the file.
std::optional<RunOutcome> RunSeeded(const RunRequest& request, const RunProgress& progress);

// Reads the five files of a folder laid out as phantomrun's working folder.
RunFiles FilesOfFolder(const std::string& folder);

// The run parameters (Phantom.dat) as text, from values.
std::string RunParametersText(double leadMm, double phantomCm, double fieldCm, double ffdCm,
                              double histories);

// The cores this process may run on (taskset, a batch system's CPU set), at least 1.
int32_t UsableCores();

}  // namespace xray_python
