// Where the module finds the shipped data files when a call names no folder: beside an installed
// module the installation's data folder, in a build tree the checkout's data/.
#pragma once

#include <optional>
#include <string>

namespace xray_python {

// The shipped data folder, or nothing when neither place holds Mus-KV.dat.
std::optional<std::string> ShippedData();

// The folder a call works with: `given` when not empty, else the shipped data folder; raises
// DataFileError naming both places when there is none.
std::string DataFolderOr(const std::string& given);

}  // namespace xray_python
