// The module xray_toolset: the spectrum engine and the phantom Monte Carlo of this tool set for
// Python, as plain conversions over their C++ functions.
#include <pybind11/pybind11.h>

#include "python/data_folder.h"
#include "python/errors.h"
#include "python/spectrum_binding.h"
#include "python/study_binding.h"

namespace py = pybind11;

namespace {

// Set as the module's docstring, which is what help() shows for the module.
constexpr const char* kModuleDoc = R"(X-ray tube spectra, beam quality and a phantom Monte Carlo.

Spectrum        a tungsten-anode tube spectrum (Tucker's model) with its filtration,
                half-value layers, mean and effective energies, and the exchange file
simulate        the phantom Monte Carlo of phantomrun (seeded), in this process; returns a Run
read_result     the result file phantomrun writes
read_companion  the companion file (.h5) of a run, as a Run
merge           the partial files of a split seeded run into its result, as phantomrun merge

Units: voltages in kV, angles in degrees, thicknesses and half-value layers in mm (of aluminium
or copper as named), energies in keV; the phantom's thickness, the field and the distances in
cm, the lead sheet in mm; the Monte Carlo's maps and figures in keV per history (per cell of
0.2 cm x 0.2 cm), with standard errors. Spectra are relative (per 0.5 keV bin, 300 bins from
0.5 to 150 keV) and come as read-only numpy arrays that share the module's memory. A value the
beam does not have (an HVL beyond 30 mm Al / 10 mm Cu) is nan.

Every failure raises a subclass of XrayError (itself a ValueError) whose message names the file,
line or value concerned: DataFileError, ConditionsError, SpectrumError, MatchingError,
OutputFileError, StudyError. Their attribute `reason` names the engine's reason.

The data files (Mus-KV.dat, material files) are read from the installed data folder unless a
call names another folder with data=...; see shipped_data().)";

}  // namespace

// Runs at import, in this order. The exception classes become module attributes before the other
// bindings are added, and they exist before any bound function can run and raise.
PYBIND11_MODULE(xray_toolset, module) {
  module.doc() = kModuleDoc;
  // __version__ takes the value of the XRAY_VERSION macro.
  module.attr("__version__") = XRAY_VERSION;
  xray_python::BindErrors(module);
  module.def(
      "shipped_data",
      []() -> py::object {
        if (const std::optional<std::string> folder = xray_python::ShippedData())
          return py::str(*folder);
        return py::none();
      },
      "The folder of the shipped data files used when no data= is given, or None.");
  xray_python::BindSpectrum(module);
  xray_python::BindStudies(module);
}
