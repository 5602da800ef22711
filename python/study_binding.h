// The Python side of the Monte Carlo: simulate, Run, Estimate, ResultFile, read_result and
// read_companion (study.h for the run itself).
#pragma once

#include <pybind11/pybind11.h>

namespace xray_python {

void BindStudies(pybind11::module_& module);

}  // namespace xray_python
