// The study file: a TOML file that describes a study (docs/study-file.md), read into a plain
// Study. The one module that calls the TOML library.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "study.h"

namespace phantomrun::study {

// A study file that cannot be used: the message names the file, the line or "--set", the key and
// the problem.
struct StudyFileError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The text of the study file `name` with the overrides "key=value" (--set) applied in their
// order, checked: every key known and of its type and range, no contradiction between keys, and
// checkStudy. Relative file names in the study are taken relative to `folder` (the study file's
// folder). Throws StudyFileError.
Study parseStudy(const std::string& text, const std::string& name,
                 const std::vector<std::string>& overrides, const std::string& folder);

// The same for a file on disk.
Study readStudyFile(const std::string& path, const std::vector<std::string>& overrides);

}  // namespace phantomrun::study
