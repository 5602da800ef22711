// The module's exceptions: one ValueError subclass per family of failure reasons, each carrying
// the engine's reason and the file and line concerned, so that a script can tell a missing data
// file from an unreachable measured HVL without parsing the message.
#pragma once

#include <pybind11/pybind11.h>

#include <string>

#include "engine/failure.h"

namespace xray_python {

// Creates the exception classes in `module`.
void BindErrors(pybind11::module_& module);

// Raises the exception of the failure's family, worded as the English edition words it.
[[noreturn]] void Raise(const engine::Failure& failure);

// Raises the family's base class XrayError (a ValueError) with `message`: for what the engine
// has no reason of its own for (a misspelt option, a fourth optional filter).
[[noreturn]] void RaiseInput(const std::string& message);

// Raises OutputFileError: a file could not be written (the old file is untouched).
[[noreturn]] void RaiseOutput(const std::string& message);

// Raises StudyError: the inputs of a Monte Carlo run or a result file are unusable; `file` and
// `line` name the place when known.
[[noreturn]] void RaiseStudy(const std::string& message, const std::string& file = "",
                             int line = 0);

}  // namespace xray_python
