// The Python class Spectrum: arguments to the calculator's typed conditions, the calculated beam
// to floats and read-only numpy views, failures to the module's exceptions.
#include "python/spectrum_binding.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "calculator/editions/texts.h"
#include "common/energy_grid.h"
#include "common/file_replace.h"
#include "engine/exchange_file.h"
#include "engine/number_format.h"
#include "engine/spectrum_text.h"
#include "engine/text_number.h"
#include "python/data_folder.h"
#include "python/errors.h"
#include "python/spectrum.h"

namespace py = pybind11;

namespace xray_python {

namespace {

// The value every missing figure becomes, so that Python sees nan where the engine gives no HVL,
// energy or ratio.
constexpr double kNotFound = std::numeric_limits<double>::quiet_NaN();

// A box's text from a Python argument: a str is taken as typed (so that the exchange file's
// header shows it character for character), a number is written as the window would show it.
std::string TextOf(const py::handle& value, const char* name) {
  // A str is passed on unchecked; WarnAboutTexts later reports the texts that are not wholly
  // numbers.
  if (py::isinstance<py::str>(value))
    return value.cast<std::string>();
  // Python's bool is a subclass of int, so it is refused explicitly; any other object with
  // __float__ (a numpy scalar, for example) is taken as a number.
  if (py::isinstance<py::bool_>(value) ||
      !(py::isinstance<py::int_>(value) || py::isinstance<py::float_>(value) ||
        py::hasattr(value, "__float__")))
    RaiseInput(std::string(name) + " must be a number or a text, not " +
               py::str(py::type::handle_of(value).attr("__name__")).cast<std::string>());
  // The number is written back as text, so a box always holds text whether the caller gave a str
  // or a number.
  const double number = value.cast<double>();
  // inf and nan are refused here because NumberToText would put them in the header as box text.
  if (!std::isfinite(number))
    RaiseInput(std::string(name) + " must be finite (got " + py::repr(value).cast<std::string>() +
               ")");
  return engine::NumberToText(number);
}

// Issues a Python UserWarning. When the warnings filter turns it into an error, PyErr_WarnEx
// leaves that exception set, and it is rethrown so that pybind11 hands it to the caller instead of
// the call going on.
void Warn(const std::string& message) {
  PyErr_WarnEx(PyExc_UserWarning, message.c_str(), 2);
  if (PyErr_Occurred())  // warnings turned into errors
    throw py::error_already_set();
}

// The typing slips the window lets pass and fluencalc warns about.
void WarnAboutTexts(const engine::TypedConditions& typed) {
  // Trims spaces and tabs at both ends, then warns unless the number's prefix covers all that is
  // left. For "  12 ", first is 2 and last is 3, so the view is "12" and nothing is said. A blank
  // text leaves an empty view and is always warned about.
  const auto check = [](const std::string& text, const char* name) {
    const std::size_t first = text.find_first_not_of(" \t");
    const std::size_t last = text.find_last_not_of(" \t");
    const std::string_view number = first == std::string::npos
                                        ? std::string_view()
                                        : std::string_view(text).substr(first, last - first + 1);
    // The warning shows the value TextToNumber makes of the whole text, which is what the
    // calculation will use.
    if (number.empty() || engine::NumberPrefixLength(number) != number.size())
      Warn(std::string(name) + " '" + text +
           "' is not wholly a number (the decimal point is "
           "'.'): read as " +
           engine::NumberToText(engine::TextToNumber(text)));
  };
  check(typed.TubeVoltage, "kv");
  check(typed.TargetAngle, "target_angle");
  check(typed.InherentFilter, "inherent_al");
  // The conditions are read only to learn whether the voltage was clamped and what was used. The
  // rectification passed is a placeholder, since only TubeVoltageLimited and the voltage text are
  // looked at.
  const engine::IrradiationConditions read =
      engine::ReadConditions(typed, engine::Rectification::ConstantPotential);
  // The message shows the number as typed and the clamped text that the calculation will use
  // instead.
  if (read.TubeVoltageLimited)
    Warn("kv " + engine::NumberToText(engine::TextToNumber(typed.TubeVoltage)) +
         " is outside 20 ... 150 kV: used " + read.Texts.TubeVoltage + " kV");
}

// Both "constant potential" and "constant" name the same method. Any other text raises, and the
// function ends without a return because RaiseInput does not come back.
engine::Rectification RectificationOf(const std::string& name) {
  if (name == "constant potential" || name == "constant")
    return engine::Rectification::ConstantPotential;
  if (name == "three-phase")
    return engine::Rectification::ThreePhase12Peak;
  if (name == "single-phase")
    return engine::Rectification::SinglePhaseFullWave;
  RaiseInput("rectification must be 'constant potential', 'three-phase' or 'single-phase' (got '" +
             name + "')");
}

// The inverse of RectificationOf for the rectification property. Constant potential and any value
// not listed fall to the default.
const char* RectificationName(engine::Rectification rectification) {
  switch (rectification) {
    case engine::Rectification::ThreePhase12Peak:
      return "three-phase";
    case engine::Rectification::SinglePhaseFullWave:
      return "single-phase";
    default:
      return "constant potential";
  }
}

// Only these four exact spellings are metals. "AL" or "Aluminium" are not, and filter() then takes
// them as the name of a material file.
std::optional<engine::Absorber> MetalOf(const std::string& name) {
  if (name == "Al" || name == "al")
    return engine::Absorber::Aluminum;
  if (name == "Cu" || name == "cu")
    return engine::Absorber::Copper;
  return std::nullopt;
}

// Like MetalOf, but any other name raises instead of falling through to a material file.
engine::Absorber AbsorberOf(const std::string& name) {
  if (const std::optional<engine::Absorber> metal = MetalOf(name))
    return *metal;
  RaiseInput("the absorber is 'Al' or 'Cu' (got '" + name + "')");
}

// "fluence" is the photon number itself. The other two select the derived arrays that
// CalculatedBeam computes on first request.
engine::DisplayQuantity QuantityOf(const std::string& name) {
  if (name == "fluence")
    return engine::DisplayQuantity::PhotonNumber;
  if (name == "exposure")
    return engine::DisplayQuantity::Exposure;
  if (name == "energy")
    return engine::DisplayQuantity::Energy;
  RaiseInput("quantity must be 'fluence', 'exposure' or 'energy' (got '" + name + "')");
}

// A thickness held in cm, in mm as it was given (0.2 mm is held as 0.020000000000000004 cm).
double MmOf(double cm) {
  // Multiplies by 10 and sends the result through the window's text form, so the float residue of
  // the cm value is cut back to the digits that text shows.
  return engine::TextToNumber(engine::NumberToText(cm * 10.0));
}

// Turns an absent optional figure into nan.
double Figure(const std::optional<double>& value) {
  return value ? *value : kNotFound;
}

// A read-only view of bins 1 ... 300 of `values`, which `owner` keeps alive.
py::array View(const double* bins, py::object owner) {
  // One-dimensional, with a stride of one double, starting at bins + 1. Element 0 of the grid is
  // skipped, so index 0 of the numpy array is bin 1. `owner` becomes the array's base, so the
  // memory is never copied and stays alive while the array does.
  py::array_t<double> view({engine::kBinCount}, {static_cast<py::ssize_t>(sizeof(double))},
                           bins + 1, owner);
  // Clears numpy's WRITEABLE flag so that Python cannot change the shared, const beam arrays
  // through a view.
  py::detail::array_proxy(view.ptr())->flags &= ~py::detail::npy_api::NPY_ARRAY_WRITEABLE_;
  return view;
}

// Gives a view of one quantity of a calculated beam. The beam stays alive as long as any array
// handed out.
py::array BeamView(const std::shared_ptr<const CalculatedBeam>& beam,
                   engine::DisplayQuantity quantity) {
  // The first request for exposure or energy computes and caches that array inside the beam.
  const engine::GridArray& values = beam->InQuantity(quantity);
  // A heap copy of the shared_ptr is owned by the capsule, and its destructor deletes that copy
  // when numpy frees the array. A beam that the model has since replaced therefore lives on under
  // its views.
  auto* keep = new std::shared_ptr<const CalculatedBeam>(beam);
  py::capsule owner(
      keep, [](void* held) { delete static_cast<std::shared_ptr<const CalculatedBeam>*>(held); });
  return View(values.data(), owner);
}

// Built once, on first use; static initialisation is thread-safe in C++. Element 0 stays 0 and is
// never shown, because View starts at element 1.
const engine::GridArray& BinEnergies() {
  static const engine::GridArray energies = [] {
    engine::GridArray e{};
    for (int i = 1; i <= engine::kBinCount; ++i)
      e[i] = common::BinEnergyKeV(i);
    return e;
  }();
  return energies;
}

std::string Describe(const SpectrumModel& model) {
  return engine::DescribeBeam(model.Conditions(), model.Filters());
}

// Beam() may fail to calculate. Only that pybind11 error is caught, so repr still describes the
// conditions and says why there is no HVL. Other exception types pass through.
std::string Repr(const SpectrumModel& model) {
  std::string text = "<Spectrum " + Describe(model);
  try {
    const std::shared_ptr<const CalculatedBeam> beam = model.Beam();
    text += "; HVL " + engine::HvlText(beam->Result.HvlAluminumMm) + " mm Al, " +
            engine::HvlText(beam->Result.HvlCopperMm) + " mm Cu>";
  } catch (py::error_already_set& failure) {
    // failure.value() is the Python exception object, and its str is the engine's message.
    text += "; not calculable: " + std::string(py::str(failure.value())) + ">";
  }
  return text;
}

constexpr const char* kClassDoc =
    R"(An X-ray tube spectrum of a tungsten anode (Tucker's model), filtered.

Spectrum(kv=100, target_angle=12, rectification="constant potential", inherent_al=2.5, data=None)

kv            peak tube voltage in kV (20 ... 150; outside, the limit is used with a warning)
target_angle  anode angle in degrees
rectification "constant potential", "three-phase" (12-peak) or "single-phase" (full-wave)
inherent_al   inherent filtration in mm aluminium equivalent
data          folder of Mus-KV.dat and the material files (default: the shipped data)

Numbers may also be given as texts, read as the calculator reads its boxes; the exchange file's
header then shows them as given. The spectrum is calculated on first use and again after every
change (filter, match_inherent). Arrays cover the 300 bins of 0.5 keV (0.5 ... 150 keV); bins
above the peak voltage hold 0. Spectra are relative: fluence is the relative photon number per
bin, exposure and energy are it weighted by energy times the air's energy absorption and by
energy. Thicknesses and HVLs are in mm, energies in keV.)";

}  // namespace

// The shared_ptr holder lets filter() return the very object it was called on, and lets copy()
// hand back a new, separately held model.
void BindSpectrum(py::module_& module) {
  py::class_<SpectrumModel, std::shared_ptr<SpectrumModel>>(module, "Spectrum", kClassDoc)
      .def(py::init([](const py::object& kv, const py::object& targetAngle,
                       const std::string& rectification, const py::object& inherentAl,
                       const std::optional<std::string>& data) {
             // The boxes not taken from arguments, such as the added filters, start at the
             // calculator's start-up values.
             engine::TypedConditions typed = engine::StartUpConditions();
             typed.TubeVoltage = TextOf(kv, "kv");
             typed.TargetAngle = TextOf(targetAngle, "target_angle");
             typed.InherentFilter = TextOf(inherentAl, "inherent_al");
             // The rectification is checked before any warning is raised, so a bad name fails
             // without stray warnings.
             const engine::Rectification method = RectificationOf(rectification);
             // Warnings come before the model is built. If they are errors, no Spectrum is made
             // and the data folder is not read.
             WarnAboutTexts(typed);
             return std::make_shared<SpectrumModel>(typed, method, DataFolderOr(data.value_or("")));
           }),
           py::arg("kv") = 100, py::arg("target_angle") = 12,
           py::arg("rectification") = "constant potential", py::arg("inherent_al") = 2.5,
           py::arg("data") = py::none())
      .def(
          "filter",
          [](std::shared_ptr<SpectrumModel> self, const std::string& material,
             double mm) -> std::shared_ptr<SpectrumModel> {
            // Infinite and nan thicknesses are refused. A negative one is kept and only warned
            // about, because the engine is given it as typed.
            if (!std::isfinite(mm))
              RaiseInput("the thickness of " + material + " must be finite");
            if (mm < 0.0)
              Warn("a negative thickness of " + material + " (" + engine::NumberToText(mm) +
                   " mm) is used as given");
            if (const std::optional<engine::Absorber> metal = MetalOf(material))
              self->AddMetal(*metal, mm);
            else
              self->AddMaterial(material, mm);
            // Returning self lets calls chain, as in s.filter("Al", 1).filter("Cu", 0.1).
            return self;
          },
          py::arg("material"), py::arg("mm"),
          R"(Adds a filter of `mm` millimetres and returns the spectrum (for chaining).

"Al" and "Cu" add to the added aluminium and copper filters; anything else names a material
file (.mix or .ele), as a path or as a file of the data folder, which fills the next of the three
optional filter slots. Raises DataFileError for an unreadable material file, XrayError for a
fourth optional filter.)")
      .def(
          "hvl",
          [](const SpectrumModel& self, const std::string& absorber) {
            // The first HVLs come straight from the engine's result, so they cost no more than the
            // calculation itself.
            const engine::SpectrumResult& r = self.Beam()->Result;
            return Figure(AbsorberOf(absorber) == engine::Absorber::Aluminum ? r.HvlAluminumMm
                                                                             : r.HvlCopperMm);
          },
          py::arg("absorber") = "Al",
          "First half-value layer of the exposure in mm of 'Al' or 'Cu' (the calculator's boxes "
          "before rounding); nan when none within 30 mm Al / 10 mm Cu.")
      .def(
          "second_hvl",
          [](const SpectrumModel& self, const std::string& absorber) {
            // Figures() computes the second HVLs, homogeneity and energies on its first call for
            // this beam, then reuses them.
            const engine::BeamQualityFigures& f = self.Beam()->Figures();
            return Figure(AbsorberOf(absorber) == engine::Absorber::Aluminum ? f.SecondHvlAluminumMm
                                                                             : f.SecondHvlCopperMm);
          },
          py::arg("absorber") = "Al",
          "Second half-value layer in mm of 'Al' or 'Cu': the absorber that takes the exposure "
          "from 50 % to 25 %; nan when none.")
      .def(
          "homogeneity",
          [](const SpectrumModel& self, const std::string& absorber) {
            const engine::BeamQualityFigures& f = self.Beam()->Figures();
            return Figure(AbsorberOf(absorber) == engine::Absorber::Aluminum ? f.HomogeneityAluminum
                                                                             : f.HomogeneityCopper);
          },
          py::arg("absorber") = "Al",
          "Homogeneity coefficient: first HVL / second HVL in 'Al' or 'Cu' (1 for a "
          "mono-energetic beam); nan when either is missing.")
      .def(
          "mean_energy",
          [](const SpectrumModel& self, const std::string& weighting) {
            const engine::BeamQualityFigures& f = self.Beam()->Figures();
            // Any weighting other than these two raises. The lambda's return type is double, taken
            // from the two returns.
            if (weighting == "fluence")
              return Figure(f.FluenceMeanEnergyKeV);
            if (weighting == "exposure")
              return Figure(f.ExposureMeanEnergyKeV);
            RaiseInput("weighting must be 'fluence' or 'exposure' (got '" + weighting + "')");
          },
          py::arg("weighting") = "fluence",
          "Mean photon energy in keV, weighted by photon 'fluence' or by 'exposure'.")
      .def(
          "effective_energy",
          [](const SpectrumModel& self) {
            // nan when the engine gives no effective energy.
            return Figure(self.Beam()->Figures().EffectiveEnergyKeV);
          },
          "Effective energy in keV: the energy of the mono-energetic beam with the same first "
          "HVL in aluminium; nan when there is none.")
      .def(
          "match_inherent",
          [](SpectrumModel& self, const py::object& hvlAl, const py::object& hvlCu) {
            // Exactly one measured HVL is accepted. Giving both, or neither, raises before any
            // search.
            if (hvlAl.is_none() == hvlCu.is_none())
              RaiseInput("give one measured HVL: hvl_al=mm of aluminium or hvl_cu=mm of copper");
            // The measurement goes through TextOf, so it reaches MatchInherent as box text,
            // exactly as typed into the window.
            return hvlAl.is_none()
                       ? self.MatchInherent(engine::Absorber::Copper, TextOf(hvlCu, "hvl_cu"))
                       : self.MatchInherent(engine::Absorber::Aluminum, TextOf(hvlAl, "hvl_al"));
          },
          py::kw_only(), py::arg("hvl_al") = py::none(), py::arg("hvl_cu") = py::none(),
          R"(Finds the inherent filtration (mm Al equivalent) at which the first HVL equals a
measured one, given in mm of aluminium (hvl_al) or of copper (hvl_cu), and takes it as this
spectrum's inherent filtration, rounded to 0.001 mm as the calculator shows it. Returns it.
Raises MatchingError when the search cannot reach the measured value.)")
      .def(
          "write_exchange",
          [](const SpectrumModel& self, const std::string& path, const std::string& edition) {
            // The edition is checked before Beam(), so a wrong edition never starts a calculation.
            if (edition != "en" && edition != "ja")
              RaiseInput("edition must be 'en' or 'ja' (got '" + edition + "')");
            // Holding the shared_ptr keeps this beam's photons alive while the file is written,
            // even if the model's beam changes meanwhile.
            const std::shared_ptr<const CalculatedBeam> beam = self.Beam();
            const editions::EditionTexts& texts =
                edition == "ja" ? editions::JapaneseTexts() : editions::EnglishTexts();
            // The header takes the beam's own conditions, which are the numbers after the voltage
            // limit, together with the current filter set.
            const engine::ExchangeHeader header =
                engine::BuildExchangeHeader(texts.Header, beam->Conditions, self.Filters());
            // WriteExchangeFile reports a problem by returning a Failure, and Raise turns it into
            // the module's exception. No value means the file was written.
            if (const std::optional<engine::Failure> unwritten =
                    engine::WriteExchangeFile(path, header, beam->Result.Photons,
                                              beam->Result.PhotonSum, beam->Result.PhotonPeak))
              Raise(*unwritten);
          },
          py::arg("path") = engine::kExchangeFile, py::arg("edition") = "en",
          R"(Writes the spectrum exchange file (B_FLUEN.dat) that phantomrun reads: the same bytes
as the calculator window and fluencalc write for the same conditions. edition 'ja' writes the
header in Japanese (Shift-JIS). The file is replaced only when the whole file was written.)")
      .def(
          "to_csv",
          [](const SpectrumModel& self, const std::string& path, const std::string& quantity) {
            const std::shared_ptr<const CalculatedBeam> beam = self.Beam();
            // A copy, so that changing Quantity and Display never touches the cached beam that
            // other views share.
            engine::SpectrumResult shown = beam->Result;
            shown.Quantity = QuantityOf(quantity);
            shown.Display = beam->InQuantity(shown.Quantity);
            // The first comment line names the toolset and its build version; the second gives the
            // one-line beam description.
            const std::string text = engine::SpectrumCsv(
                std::string("xray_toolset ") + XRAY_VERSION, Describe(self), shown);
            // ReplaceFileContents returns a problem text on failure, which is raised as an output
            // error.
            if (const std::optional<std::string> problem = common::ReplaceFileContents(path, text))
              RaiseOutput(*problem);
          },
          py::arg("path"), py::arg("quantity") = "fluence",
          "Writes the spectrum as CSV (the format of fluencalc --csv): comment lines with the "
          "beam, then energy_keV and the 'fluence', 'exposure' or 'energy' per bin normalised "
          "to a sum of 1.")
      .def(
          "copy", [](const SpectrumModel& self) { return std::make_shared<SpectrumModel>(self); },
          "An independent copy (for sweeps that filter one base spectrum differently).")
      .def("__copy__",
           [](const SpectrumModel& self) { return std::make_shared<SpectrumModel>(self); })
      .def("__repr__", &Repr)
      .def_property_readonly_static(
          "energies",
          [](const py::object&) {
            // The static bin energies live for the whole program, so the capsule's destructor does
            // nothing.
            return View(BinEnergies().data(), py::capsule(BinEnergies().data(), [](void*) {}));
          },
          "Bin energies in keV: 0.5, 1.0, ... 150.0 (300 bins, read-only).")
      .def_property_readonly(
          "fluence",
          [](const SpectrumModel& self) {
            // Each access calls Beam(), which calculates again if the conditions changed. An array
            // taken before a filter() keeps the old beam.
            return BeamView(self.Beam(), engine::DisplayQuantity::PhotonNumber);
          },
          "Relative photon number per 0.5 keV bin, as written to B_FLUEN.dat before "
          "normalisation (read-only view, no copy).")
      .def_property_readonly(
          "exposure",
          [](const SpectrumModel& self) {
            return BeamView(self.Beam(), engine::DisplayQuantity::Exposure);
          },
          "Relative exposure per bin: photon number x energy x energy absorption of air "
          "(read-only view).")
      .def_property_readonly(
          "energy",
          [](const SpectrumModel& self) {
            return BeamView(self.Beam(), engine::DisplayQuantity::Energy);
          },
          "Relative energy fluence per bin: photon number x energy (read-only view).")
      .def_property_readonly(
          "kv", [](const SpectrumModel& self) { return self.Conditions().TubeVoltage; },
          "Peak tube voltage used, kV (after the limit to 20 ... 150).")
      .def_property_readonly(
          "target_angle", [](const SpectrumModel& self) { return self.Conditions().TargetAngle; },
          "Target angle, degrees.")
      .def_property_readonly(
          "inherent_al",
          [](const SpectrumModel& self) {
            // Read from the typed text, not from the read conditions, so after match_inherent it
            // shows the matched value as the box holds it.
            return engine::TextToNumber(self.Typed().InherentFilter);
          },
          "Inherent filtration, mm Al equivalent (after match_inherent the matched value).")
      .def_property_readonly(
          "added_al",
          [](const SpectrumModel& self) {
            // Read back from the box text, which AddMetal adds to.
            return engine::TextToNumber(self.Typed().AluminumFilter);
          },
          "Added aluminium filter, mm.")
      .def_property_readonly(
          "added_cu",
          [](const SpectrumModel& self) { return engine::TextToNumber(self.Typed().CopperFilter); },
          "Added copper filter, mm.")
      .def_property_readonly(
          "rectification",
          [](const SpectrumModel& self) { return RectificationName(self.RectificationMethod()); },
          "Rectification: 'constant potential', 'three-phase' or 'single-phase'.")
      .def_property_readonly(
          "filters",
          [](const SpectrumModel& self) {
            py::list slots;
            // Filter slots are numbered from 1 to Count(). Thicknesses are held in cm and given
            // back in mm through MmOf.
            for (int k = 1; k <= self.Filters().Count(); ++k)
              slots.append(py::make_tuple(self.Filters().Slot(k).Name,
                                          MmOf(self.Filters().Slot(k).Thickness)));
            return slots;
          },
          "The optional filters: a list of (material name, mm).")
      .def_property_readonly("data", &SpectrumModel::DataFolder,
                             "The folder the attenuation data were read from.")
      .def_property_readonly("beam", &Describe,
                             "The beam in one line, as fluencalc prints it after 'Beam:'.");
}

}  // namespace xray_python
