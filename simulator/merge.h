// The merge of a split seeded run: the partial files NAME.partK-N.h5 of its shares, checked to
// come from one run and to hold every chunk exactly once, combined into the run's result file
// and companion file, as one process running all chunks would have written them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace phantomrun {

struct MergeOutcome {
  std::size_t partials = 0;
  std::string resultName;
  std::string companionName;
};

// Reads, checks and combines the partial files and writes the result (named `resultName`, or
// as the partial files name it) and its companion file. Throws std::runtime_error with the
// message to show when a file cannot be read or written, or when the partial files do not make
// up one whole run (other inputs, a chunk twice or missing, the wrong number of histories).
MergeOutcome mergePartialFiles(const std::vector<std::string>& partials,
                               const std::optional<std::string>& resultName);

}  // namespace phantomrun
