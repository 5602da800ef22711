/*
 * Turns engine failures into Python exceptions of seven classes. Family, kFamilies and the array
 * from Classes() share one index order. BindErrors creates XrayError as a ValueError subclass and
 * every other family as a subclass of XrayError. Raise maps an engine reason to its family and
 * name and words the message with the English texts. RaiseOf then builds the instance, sets
 * reason, file and line on it, and throws error_already_set so pybind11 passes the Python error
 * up. BindErrors must run before any Raise; until then the array holds empty objects.
 */
#include "python/errors.h"

#include <array>

#include "calculator/editions/texts.h"

namespace py = pybind11;

namespace xray_python {

namespace {

// Index order must match kFamilies; Input at 0 is the base class, and Count sizes both arrays.
enum class Family { Input, DataFile, Conditions, Spectrum, Matching, OutputFile, Study, Count };

struct FamilyClass {
  const char* Name;
  const char* Doc;
};

// Entry f gives the Python name and docstring of the class at index f.
constexpr std::array<FamilyClass, static_cast<std::size_t>(Family::Count)> kFamilies{{
    {"XrayError",
     "Base of every failure this module reports (a ValueError). Attributes: reason (the "
     "engine's reason, e.g. 'MaterialDensityNegative', or '' for a wrong argument), file, "
     "line (counted from 1, 0 when none)."},
    {"DataFileError",
     "A data file (Mus-KV.dat, a material file) cannot be opened or read or breaks its format."},
    {"ConditionsError",
     "Irradiation conditions that make the spectrum model undefined (a target angle whose "
     "tangent is zero, a value that is not finite)."},
    {"SpectrumError", "The spectrum left the number range or no photon passes the filtration."},
    {"MatchingError",
     "The inherent filtration that gives the measured HVL cannot be found within the search."},
    {"OutputFileError", "A file could not be written; the file it was to replace is untouched."},
    {"StudyError", "The inputs of a Monte Carlo run or a result file are unusable."},
}};

std::array<py::object, static_cast<std::size_t>(Family::Count)>& Classes() {
  // Owned by the module for the life of the interpreter; never destroyed at exit, when the
  // interpreter may already be gone.
  static auto* classes = new std::array<py::object, static_cast<std::size_t>(Family::Count)>();
  return *classes;
}

// Every reason not listed, including all file and material-file reasons, falls to DataFile. Input
// and Study are never returned here; they are reached only through RaiseInput and RaiseStudy.
Family FamilyOf(engine::FailureReason reason) {
  using R = engine::FailureReason;
  switch (reason) {
    case R::TargetAngleNotFinite:
    case R::TargetAngleTangentZero:
    case R::InherentFilterNotFinite:
    case R::AluminumFilterNotFinite:
    case R::CopperFilterNotFinite:
    case R::OptionalFilterThicknessNotFinite:
    case R::MeasuredHvlNotFinite:
      return Family::Conditions;
    case R::SpectrumOutOfRange:
    case R::NoPhotonPassesFiltration:
      return Family::Spectrum;
    case R::TubeSpectrumOutOfRange:
    case R::NoHvlAtTypedFiltration:
    case R::AluminumHvlUnreachable:
    case R::CopperHvlUnreachable:
      return Family::Matching;
    case R::FileNotReplaced:
      return Family::OutputFile;
    default:
      return Family::DataFile;
  }
}

// The reason's name as the engine spells it.
const char* ReasonName(engine::FailureReason reason) {
  // Indexed by the enum's numeric value, so the order must follow the engine's declaration of
  // FailureReason; the static_assert in Raise checks only the count of 31.
  static constexpr std::array<const char*, engine::kFailureReasonCount> kNames{
      "FileCannotBeOpened",
      "FileCannotBeRead",
      "FileIsEmpty",
      "TableEndsEarly",
      "TableItemNotANumber",
      "MaterialEndsBeforeDensity",
      "MaterialDensityNotANumber",
      "MaterialDensityNegative",
      "MaterialEndsBeforeRowCount",
      "MaterialRowCountNotANumber",
      "MaterialRowCountOutOfRange",
      "MaterialEndsInRow",
      "MaterialValueNotANumber",
      "MaterialValueNotPositive",
      "MaterialEnergyDecreases",
      "MaterialFirstEnergyTooHigh",
      "MaterialLastEnergyTooLow",
      "TargetAngleNotFinite",
      "TargetAngleTangentZero",
      "InherentFilterNotFinite",
      "AluminumFilterNotFinite",
      "CopperFilterNotFinite",
      "OptionalFilterThicknessNotFinite",
      "MeasuredHvlNotFinite",
      "SpectrumOutOfRange",
      "NoPhotonPassesFiltration",
      "TubeSpectrumOutOfRange",
      "NoHvlAtTypedFiltration",
      "AluminumHvlUnreachable",
      "CopperHvlUnreachable",
      "FileNotReplaced",
  };
  return kNames[static_cast<std::size_t>(reason)];
}

[[noreturn]] void RaiseOf(Family family, const std::string& message, const std::string& reason,
                          const std::string& file, int line) {
  const py::object& cls = Classes()[static_cast<std::size_t>(family)];
  // Calling the class with the message makes the instance; the attributes set next shadow the
  // class-level defaults.
  py::object error = cls(message);
  error.attr("reason") = reason;
  error.attr("file") = file;
  error.attr("line") = line;
  // PyErr_SetObject sets the pending Python error, and error_already_set captures it so the C++
  // unwind ends as that exception in Python.
  PyErr_SetObject(cls.ptr(), error.ptr());
  throw py::error_already_set();
}

}  // namespace

void BindErrors(py::module_& module) {
  auto& classes = Classes();
  // Borrowed, since PyExc_ValueError is a static object the module does not own.
  py::object base = py::reinterpret_borrow<py::object>(PyExc_ValueError);
  for (std::size_t f = 0; f < kFamilies.size(); ++f) {
    const std::string qualified = std::string("xray_toolset.") + kFamilies[f].Name;
    // classes[0] is already set by the first pass, so each later family derives from XrayError.
    py::object parent = f == 0 ? base : classes[0];
    // PyErr_NewExceptionWithDoc returns a new reference, hence steal; a null result means a Python
    // error is already set.
    classes[f] = py::reinterpret_steal<py::object>(
        PyErr_NewExceptionWithDoc(qualified.c_str(), kFamilies[f].Doc, parent.ptr(), nullptr));
    if (!classes[f])
      throw py::error_already_set();
    // Class-level defaults, so an instance raised without these attributes still has them.
    classes[f].attr("reason") = "";
    classes[f].attr("file") = "";
    classes[f].attr("line") = 0;
    module.add_object(kFamilies[f].Name, classes[f]);
  }
}

void Raise(const engine::Failure& failure) {
  static_assert(engine::kFailureReasonCount == 31, "name every reason in ReasonName");
  RaiseOf(FamilyOf(failure.Reason),
          editions::DescribeFailure(editions::EnglishTexts().Failures, failure),
          ReasonName(failure.Reason), failure.File, failure.Line);
}

void RaiseInput(const std::string& message) {
  RaiseOf(Family::Input, message, "", "", 0);
}

void RaiseOutput(const std::string& message) {
  // The reason text matches the engine's own name for a file that was not replaced.
  RaiseOf(Family::OutputFile, message, "FileNotReplaced", "", 0);
}

void RaiseStudy(const std::string& message, const std::string& file, int line) {
  RaiseOf(Family::Study, message, "", file, line);
}

}  // namespace xray_python
