// The checkpoint of a seeded run: everything needed to continue it as if it had never stopped.
// A seeded run's sums after its first chunks are exact integers (history_tallies.h), so the
// sums, the next chunk and how the run was asked for are its whole state; `phantomrun resume`
// reads them back, checks that the input files are still those of the run, and runs on.
//
// File layout: a first line "phantomrun checkpoint 1", then one "key value" line per item
// (strings with "%" and control characters written as %XX), a line "sums N" followed by N
// 64-bit words in little-endian order (ExactSums as toWords gives them), and a last line
// "check H" with the 64-bit FNV-1a hash of every byte before it, so that a damaged or cut file is
// refused rather than continued. The file is written under a temporary name and renamed.
//
// Interrupts: SIGINT and SIGTERM only raise a flag that the run reads at its next chunk
// boundary, where it writes the checkpoint and ends; a second SIGINT ends the process at once,
// leaving the last checkpoint as it was.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "history_tallies.h"

namespace phantomrun {

struct Checkpoint {
  // How the run was asked for.
  std::string folder;  // absolute working folder of the run
  uint64_t seed = 0;
  std::string histories;          // the --histories text, empty for Phantom.dat line 5
  std::string result;             // the --result name, empty for Phantom.dat line 6
  int32_t partK = 0, partN = 0;   // --part K/N, 0/0 for the whole run
  std::string target;             // the --target text, empty without
  double checkpointSeconds = -1;  // the --checkpoint interval, negative without
  // Which inputs it ran on: the run's fingerprint and each input file's hash.
  std::string fingerprint;
  std::vector<std::array<std::string, 2>> inputHashes;
  // Where it stands.
  uint64_t totalChunks = 0;
  uint64_t firstChunk = 0, endChunk = 0;       // the chunks of this run (its share of a split run)
  uint64_t nextChunk = 0;                      // chunks firstChunk .. nextChunk - 1 are in `sums`
  std::string startTime;                       // of the first start, "YYYY-MM-DDTHH:MM:SS"
  double cpuSeconds = 0.0, wallSeconds = 0.0;  // spent before this checkpoint, all starts
  ExactSums sums;
};

// The default name of a run's checkpoint: the result (or partial) file name + ".checkpoint".
std::string checkpointFileName(const std::string& outputName);

// The file's bytes, and the checkpoint read back from them; reading throws std::runtime_error
// with a message naming `fileName` and what is wrong.
std::string checkpointBytes(const Checkpoint& c);
Checkpoint parseCheckpoint(const std::string& bytes, const std::string& fileName);

// Writes under a temporary name and renames; nothing on success, else the reason.
std::optional<std::string> writeCheckpoint(const std::string& path, const Checkpoint& c);
Checkpoint readCheckpoint(const std::string& path);

// Interrupts. `installInterruptHandlers` makes SIGINT and SIGTERM raise the flag; a SIGINT that
// finds it raised already ends the process at once with status 130.
void installInterruptHandlers();
// The signal that asked the run to stop (SIGINT or SIGTERM), or 0.
int interruptSignal();

}  // namespace phantomrun
