// Where the shipped data files (Mus-KV.dat, the material files, Water.xfs, PbMus.dat,
// Phantom.dat) are, so that a program that does not find an input file in its working folder
// can say where copies are: the installed data folder beside the program (share/xray-toolset
// under the installation prefix), or data/ of the source checkout the program was built from.
#pragma once

#include <optional>
#include <string>

namespace common {

// The folder of the shipped data files: the installed one when the running program lies in an
// installation's bin folder, else the checkout's data/ when it still exists; nothing when
// neither holds the attenuation table.
std::optional<std::string> ShippedDataFolder();

// Where to look for a missing input file: the absolute folder it was looked for in, and the
// shipped data folder when it holds a file of that name (empty otherwise).
struct WhereToLook {
  std::string LookedIn;
  std::string ShippedCopyIn;
};
WhereToLook WhereToLookFor(const std::string& fileName);

}  // namespace common
