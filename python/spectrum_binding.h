// The Python class Spectrum (spectrum.h for what it holds).
#pragma once

#include <pybind11/pybind11.h>

namespace xray_python {

void BindSpectrum(pybind11::module_& module);

}  // namespace xray_python
