// The Python side of the Monte Carlo: simulate() with the interpreter lock released, its progress
// callback and Ctrl-C, and the run's values (read back from files too) as numpy views and plain
// Python values.
#include "python/study_binding.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <cmath>
#include <exception>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "common/companion/companion_data.h"
#include "common/companion/companion_file.h"
#include "engine/exchange_file.h"
#include "input_data.h"
#include "merge.h"
#include "number_text.h"
#include "python/data_folder.h"
#include "python/errors.h"
#include "python/spectrum.h"
#include "python/study.h"
#include "result_reader.h"

namespace py = pybind11;

namespace xray_python {

namespace {

namespace fs = std::filesystem;
using phantomrun::companion::CompanionData;
using phantomrun::companion::Estimate;
using phantomrun::companion::Map;

// The run values a Python object holds (never changed after the run); the arrays it hands out
// keep them alive.
struct RunValues {
  // Holds the maps, summary and parameters of one run; the numpy map views point straight into its
  // vectors instead of holding copies.
  CompanionData Companion;
  // The names of the result and companion files that were written, or empty when a run was given
  // no result file or the values came from read_companion.
  std::string Written;
};

// Held behind a shared_ptr, like RunValues, so the film and slice views of a read result file can
// keep it alive through Keeper.
struct ResultValues {
  phantomview::ResultData Data;
};

// Copies the shared_ptr onto the heap inside a capsule that numpy keeps as the array's base; the
// capsule's destructor deletes that copy, so the held values live as long as any array handed out
// from them.
template <typename Held>
py::capsule Keeper(const std::shared_ptr<Held>& held) {
  return py::capsule(new std::shared_ptr<Held>(held),
                     [](void* p) { delete static_cast<std::shared_ptr<Held>*>(p); });
}

// A read-only rows x columns view of `values`, kept alive by `owner`.
py::array View2D(const double* values, int32_t rows, int32_t columns, const py::capsule& owner) {
  // Strides are in bytes and row-major: one row skips `columns` doubles, so 200 columns give 1600
  // bytes per row and 8 per column.
  const auto step = static_cast<py::ssize_t>(sizeof(double));
  // Given `owner` as its base, pybind11 wraps `values` without copying, so the array reads the
  // held values in place.
  py::array_t<double> view({static_cast<py::ssize_t>(rows), static_cast<py::ssize_t>(columns)},
                           {step * columns, step}, values, owner);
  // Clears numpy's writeable flag on the array object itself, so a write from Python through the
  // view raises instead of changing the run's values.
  py::detail::array_proxy(view.ptr())->flags &= ~py::detail::npy_api::NPY_ARRAY_WRITEABLE_;
  return view;
}

// Reads the member named by the pointer, one of the ten in kMaps, and shapes the view by that
// map's own rows and columns, so film maps and slice maps share this path.
py::array MapView(const std::shared_ptr<RunValues>& run, Map CompanionData::*map) {
  const Map& m = run->Companion.*map;
  return View2D(m.values.data(), m.rows, m.columns, Keeper(run));
}

// What a run reports beside its maps, as plain Python values.
py::dict Parameters(const CompanionData& c) {
  py::dict p;
  p["lead_mm"] = c.leadThicknessMm;
  p["phantom_cm"] = c.phantomThicknessCm;
  p["field_cm"] = c.fieldSizeCm;
  p["ffd_cm"] = c.ffdCm;
  p["histories_requested"] = c.historiesRequested;
  p["histories_simulated"] = c.historiesSimulated;
  p["seeded"] = c.seeded;
  p["seed"] = c.seed;
  p["generator"] = c.generator;
  p["program_version"] = c.programVersion;
  // Header lines go out as bytes, leaving any decoding to the caller.
  py::list header;
  for (const std::string& line : c.spectrumHeader)
    header.append(py::bytes(line));
  p["spectrum_header"] = header;
  p["start_time"] = c.startTime;
  p["end_time"] = c.endTime;
  p["wall_seconds"] = c.wallSeconds;
  p["cpu_seconds"] = c.cpuSeconds;
  return p;
}

py::dict Summary(const CompanionData& c) {
  const auto& s = c.summary;
  py::dict d;
  // py::cast of an Estimate needs the Estimate class that BindStudies registers, so Summary works
  // only after the module has bound it.
  const auto add = [&](const char* name, const Estimate& f) { d[name] = py::cast(f); };
  add("mean_film_open", s.meanFilmOpen);
  add("mean_film_lead", s.meanFilmLead);
  add("lead_to_open", s.leadToOpen);
  add("spr_slice_open", s.scatterToPrimarySliceOpen);
  add("spr_slice_lead", s.scatterToPrimarySliceLead);
  add("spr_film_open", s.scatterToPrimaryFilmOpen);
  add("spr_film_lead", s.scatterToPrimaryFilmLead);
  return d;
}

// Goes through os.fspath, so str and pathlib paths both work; any other object raises the
// TypeError that os.fspath raises.
std::string PathText(const py::handle& path) {
  return py::str(py::module_::import("os").attr("fspath")(path)).cast<std::string>();
}

// A missing key gives the fallback. bool is rejected before int because Python's bool is a
// subclass of int: {'lead_mm': 2} gives 2.0, while {'lead_mm': True} or float('nan') raise
// StudyError.
double NumberOf(const py::dict& study, const char* key, double fallback) {
  if (!study.contains(key))
    return fallback;
  const py::handle value = study[key];
  if (py::isinstance<py::bool_>(value) ||
      !(py::isinstance<py::int_>(value) || py::isinstance<py::float_>(value)))
    RaiseStudy(std::string("study key '") + key + "' must be a number");
  const double number = value.cast<double>();
  if (!std::isfinite(number))
    RaiseStudy(std::string("study key '") + key + "' must be finite");
  return number;
}

// The inputs of a run from a study: a folder laid out as phantomrun's working folder, or a dict
// of today's run inputs (every key optional):
//   spectrum  a Spectrum, or the path of an exchange file (default: the calculator's start-up
//             beam, 100 kV, 2.5 mm Al)
//   data      folder of Water.mix, Water.xfs and PbMus.dat (default: the shipped data)
//   lead_mm, phantom_cm, field_cm, ffd_cm, histories: the run parameters (default: the shipped
//             Phantom.dat's)
RunFiles FilesOfStudy(const py::object& study) {
  // Anything other than a dict is taken as a path; the error_code overload keeps is_directory from
  // throwing, so an unreadable path counts as not a folder.
  if (!py::isinstance<py::dict>(study)) {
    const std::string path = PathText(study);
    std::error_code error;
    if (!fs::is_directory(path, error))
      RaiseStudy("the study '" + path + "' is not a folder holding " + kRunFileNames[0] + ", " +
                 kRunFileNames[1] + ", " + kRunFileNames[2] + ", " + kRunFileNames[3] + " and " +
                 kRunFileNames[4]);
    // Errors from reading the five files reach Python as StudyError through the StudyCall in
    // Simulate.
    return FilesOfFolder(path);
  }
  const py::dict keys = study.cast<py::dict>();
  static const char* const kKeys[] = {"spectrum", "data",   "lead_mm",  "phantom_cm",
                                      "field_cm", "ffd_cm", "histories"};
  // Every key is checked before any file is read, so a misspelt key such as 'lead' fails at once
  // instead of quietly leaving the shipped value in place.
  for (const auto& [key, value] : keys) {
    const std::string name = py::str(key).cast<std::string>();
    if (std::find(std::begin(kKeys), std::end(kKeys), name) == std::end(kKeys))
      RaiseStudy("unknown study key '" + name +
                 "' (known: spectrum, data, lead_mm, phantom_cm, "
                 "field_cm, ffd_cm, histories)");
  }
  // One data folder supplies both the three material files and the shipped Phantom.dat whose
  // values fill in the missing keys.
  const std::string data =
      DataFolderOr(keys.contains("data") ? PathText(keys["data"]) : std::string());
  RunFiles files;
  // Only slots 0 to 2 (Water.mix, Water.xfs, PbMus.dat) come from the data folder; slot 3 is
  // filled from the spectrum and slot 4 from the run parameters below.
  for (std::size_t i = 0; i < 3; ++i) {
    const std::string path = (fs::path(data) / kRunFileNames[i]).string();
    files[i] = {path, phantomrun::readInputFile(path)};
  }
  const py::object spectrum =
      keys.contains("spectrum") ? py::reinterpret_borrow<py::object>(keys["spectrum"]) : py::none();
  if (spectrum.is_none()) {
    // The calculator's start-up beam.
    const SpectrumModel startUp(engine::StartUpConditions(),
                                engine::Rectification::ConstantPotential, data);
    // The exchange bytes fill slot 3 where B_FLUEN.dat would go; the first element is only the
    // name that messages show.
    files[3] = {"the start-up spectrum", ExchangeBytes(startUp, "en")};
  } else if (py::isinstance<SpectrumModel>(spectrum)) {
    // Messages name the spectrum by its Python `beam` attribute, since there is no path to show.
    files[3] = {"the spectrum of " + spectrum.attr("beam").cast<std::string>(),
                ExchangeBytes(spectrum.cast<const SpectrumModel&>(), "en")};
  } else {
    // Any other value is taken as the path of an exchange file, whose bytes are read as they are.
    const std::string path = PathText(spectrum);
    files[3] = {path, phantomrun::readInputFile(path)};
  }
  // The shipped run parameters, with the keys given in their place.
  const std::string shippedPath = (fs::path(data) / kRunFileNames[4]).string();
  // The shipped Phantom.dat is parsed even when all five numbers are given, so a missing or bad
  // shipped file fails the study either way.
  const phantomrun::RunParameters shipped =
      phantomrun::parseRunParameters(shippedPath, phantomrun::readInputFile(shippedPath));
  // Rebuilds Phantom.dat as text so the run reads its parameters exactly as it would from a
  // folder: {'lead_mm': 1} keeps the shipped phantom, field, ffd and histories and changes only
  // the lead.
  files[4] = {"the study's run parameters",
              RunParametersText(NumberOf(keys, "lead_mm", shipped.leadThickness),
                                NumberOf(keys, "phantom_cm", shipped.phantomThickness),
                                NumberOf(keys, "field_cm", shipped.fieldSize),
                                NumberOf(keys, "ffd_cm", shipped.ffd),
                                NumberOf(keys, "histories", shipped.histories))};
  return files;
}

// Runs `body`, turning the simulator's exceptions into StudyError.
template <typename Body>
auto StudyCall(Body&& body) {
  try {
    return body();
  } catch (const phantomrun::InputError& e) {
    // InputError carries the file and line, and these are passed on so that StudyError names them.
    RaiseStudy(e.what(), e.file, e.line);
  } catch (const py::error_already_set&) {
    throw;
  } catch (const std::runtime_error& e) {
    RaiseStudy(e.what());
  }
}

std::shared_ptr<RunValues> Simulate(const py::object& study, const py::object& histories,
                                    uint64_t seed, int32_t threads, const py::object& progress,
                                    const py::object& result) {
  // Checked before any file is read, like the other arguments below.
  if (threads < 0)
    RaiseInput("threads must be 0 (every core) or more");
  RunRequest request;
  request.Seed = seed;
  request.Threads = threads;
  if (!histories.is_none()) {
    // The range test is written negated so that NaN, which fails every comparison, is rejected
    // too: 1e6 passes, while 0.5 or 1e39 (above float's maximum of about 3.4e38) raise.
    const double h = histories.cast<double>();
    if (!(h >= 1.0 && h <= std::numeric_limits<float>::max()))
      RaiseStudy("histories must be a number from 1 to " +
                 std::to_string(std::numeric_limits<float>::max()));
    request.Histories = static_cast<float>(h);
  }
  if (!result.is_none())
    request.ResultFile = PathText(result);
  // Checked at the start, so a non-callable argument fails before any file is read or any thread
  // starts.
  if (!progress.is_none() && !PyCallable_Check(progress.ptr()))
    RaiseInput("progress must be callable as progress(done, total)");
  return StudyCall([&] {
    request.Inputs = FilesOfStudy(study);
    // The callback runs on this thread with the interpreter lock taken back; a Python exception
    // from it, or Ctrl-C, ends the run and is raised once the threads have stopped.
    std::exception_ptr raised;
    const RunProgress report = [&](uint64_t done, uint64_t total) {
      // The lock is released around RunSeeded, so each report takes it back before touching any
      // Python object.
      py::gil_scoped_acquire lock;
      try {
        // PyErr_CheckSignals runs pending signal handlers; after Ctrl-C it sets KeyboardInterrupt
        // and returns -1, which error_already_set then captures.
        if (PyErr_CheckSignals() != 0)
          throw py::error_already_set();
        if (!progress.is_none())
          progress(done, total);
      } catch (...) {
        // The exception is stored instead of propagating through RunSeeded and its worker threads;
        // returning false asks the run to stop.
        raised = std::current_exception();
        return false;
      }
      return true;
    };
    std::optional<RunOutcome> outcome;
    {
      // The release is scoped, so the lock is held again before `raised` is rethrown or `outcome`
      // is read.
      py::gil_scoped_release released;
      outcome = RunSeeded(request, report);
    }
    // Rethrown before `outcome` is read: after a stop RunSeeded returns nothing.
    if (raised)
      std::rethrow_exception(raised);
    // Each warning from the run becomes a Python UserWarning at stack level 1.
    for (const std::string& warning : outcome->Warnings)
      PyErr_WarnEx(PyExc_UserWarning, warning.c_str(), 1);
    // The companion data is moved, not copied, into the object that Python holds.
    auto values = std::make_shared<RunValues>();
    values->Companion = std::move(outcome->Companion);
    values->Written = std::move(outcome->Written);
    return std::shared_ptr<RunValues>(std::move(values));
  });
}

// "value ± error", as phantomview shows the figures.
std::string EstimateText(const Estimate& f) {
  return phantomview::formatWithError(f.value, f.error);
}

constexpr const char* kSimulateDoc =
    R"(Runs the phantom Monte Carlo in this process, as `phantomrun --seed`.

study      a folder laid out as phantomrun's working folder (Water.mix, Water.xfs, PbMus.dat,
           B_FLUEN.dat, Phantom.dat), or a dict of the run's inputs, every key optional:
           spectrum (a Spectrum or the path of an exchange file; default the calculator's
           start-up beam, 100 kV, 2.5 mm Al), data (folder of Water.mix,
           Water.xfs, PbMus.dat), lead_mm, phantom_cm, field_cm, ffd_cm (cm from the focus to
           the film), histories; missing ones come from the shipped data
histories  photons to simulate (instead of the study's)
seed       the Philox stream's key: the same inputs, histories and seed give the same result to
           the last bit, whatever the threads, and the same as phantomrun --seed
threads    0 for every core the process may use
progress   called as progress(done, total) about twice a second, on the calling thread
result     when given, the result file to write (and its companion .h5 beside it) after a
           complete run

The interpreter lock is released while the threads run. Ctrl-C (or an exception from progress)
stops the run within about a second and raises; nothing is written then. Returns a Run.
Raises StudyError for unusable inputs, naming the file and line.)";

}  // namespace

void BindStudies(py::module_& module) {
  // Estimate is bound with a two-argument constructor; it unpacks as (value, error), converts to
  // float as its value and prints through EstimateText.
  py::class_<Estimate>(module, "Estimate",
                       "A figure of a run and its standard error (nan when it has nothing to "
                       "divide by). Unpacks as (value, error).")
      .def(py::init([](double value, double error) {
             return Estimate{value, error};
           }),
           py::arg("value"), py::arg("error"))
      .def_readonly("value", &Estimate::value, "The estimate.")
      .def_readonly("error", &Estimate::error, "Its standard error (one sigma).")
      .def("__iter__", [](const Estimate& f) { return py::iter(py::make_tuple(f.value, f.error)); })
      .def("__float__", [](const Estimate& f) { return f.value; })
      .def("__repr__", &EstimateText);

  // The shared_ptr holder lets the map properties receive the same shared_ptr that Python holds,
  // so that their views can keep the run alive.
  py::class_<RunValues, std::shared_ptr<RunValues>> run(module, "Run", R"(A run's values.

Maps are means per history in keV per cell with their standard errors, as read-only numpy
arrays: film_* are 200 x 200 (rows y, columns x, cells of 0.2 cm, the lead over x >= 20 cm),
slice_* 100 x 200 (rows depth, columns x) of the thin central slice. summary holds the summary
figures as Estimates, parameters the resolved run parameters and how the run was made.)");
  run.def_property_readonly(
         "summary", [](const RunValues& r) { return Summary(r.Companion); },
         "mean_film_open, mean_film_lead (keV per history per film cell), lead_to_open, "
         "spr_slice_open, spr_slice_lead, spr_film_open, spr_film_lead (scatter-to-primary "
         "ratios): Estimates.")
      .def_property_readonly(
          "parameters", [](const RunValues& r) { return Parameters(r.Companion); },
          "The run parameters (lead_mm, phantom_cm, field_cm, ffd_cm, histories), the seed, "
          "the generator, the spectrum's header lines (bytes), times.")
      .def_property_readonly(
          "histories_simulated", [](const RunValues& r) { return r.Companion.historiesSimulated; },
          "Histories run (the bins' truncated photon counts).")
      .def_property_readonly(
          "wall_seconds", [](const RunValues& r) { return r.Companion.wallSeconds; },
          "Elapsed seconds of the simulation (without reading the inputs).")
      .def_property_readonly(
          "written", [](const RunValues& r) { return r.Written; }, "The files written, or ''.")
      .def("__repr__", [](const RunValues& r) {
        // The repr shows the seed only for seeded runs, next to the lead-to-open and open-film
        // scatter-to-primary figures.
        const CompanionData& c = r.Companion;
        return "<Run " + std::to_string(c.historiesSimulated) + " histories, " + c.generator +
               (c.seeded ? ", seed " + std::to_string(c.seed) : std::string()) + "; lead/open " +
               EstimateText(c.summary.leadToOpen) + ", SPR film open " +
               EstimateText(c.summary.scatterToPrimaryFilmOpen) + ">";
      });
  // Member pointers let a single loop bind all ten map properties, each value map followed by its
  // error map.
  const std::pair<const char*, Map CompanionData::*> kMaps[] = {
      {"film_total", &CompanionData::filmTotal},
      {"film_total_error", &CompanionData::filmTotalError},
      {"film_primary", &CompanionData::filmPrimary},
      {"film_primary_error", &CompanionData::filmPrimaryError},
      {"film_scattered", &CompanionData::filmScattered},
      {"film_scattered_error", &CompanionData::filmScatteredError},
      {"slice_primary", &CompanionData::slicePrimary},
      {"slice_primary_error", &CompanionData::slicePrimaryError},
      {"slice_scattered", &CompanionData::sliceScattered},
      {"slice_scattered_error", &CompanionData::sliceScatteredError},
  };
  for (const auto& [name, map] : kMaps) {
    // The init-capture copies the member pointer into each lambda, so every property reads its own
    // map.
    run.def_property_readonly(
        name, [map = map](const std::shared_ptr<RunValues>& r) { return MapView(r, map); },
        "keV per history per cell (read-only view).");
  }

  // Unlike Run, these views hold the file's raw sums; dividing by histories gives keV per history.
  py::class_<ResultValues, std::shared_ptr<ResultValues>>(
      module, "ResultFile",
      "The result file phantomrun writes: raw sums of energy (keV) times weight, as written. "
      "Divide by histories for keV per history.")
      .def_property_readonly(
          "headers",
          [](const ResultValues& r) {
            py::list lines;
            for (const std::string& line : r.Data.headers)
              lines.append(py::bytes(line));
            return lines;
          },
          "The spectrum's nine header texts, 30 bytes each.")
      .def_property_readonly(
          "parameters",
          [](const ResultValues& r) {
            py::dict p;
            p["lead_mm"] = r.Data.leadThicknessMm;
            p["phantom_cm"] = r.Data.phantomThicknessCm;
            p["field_cm"] = r.Data.fieldSizeCm;
            p["ffd_cm"] = r.Data.ffdCm;
            p["histories"] = r.Data.histories;
            return p;
          },
          "The five run parameters as the file holds them.")
      .def_property_readonly(
          "histories", [](const ResultValues& r) { return r.Data.histories; },
          "The number of histories the file names.")
      .def_property_readonly(
          "film",
          [](const std::shared_ptr<ResultValues>& r) {
            // FilmBins in both directions gives the square film map; the slice maps below use
            // DepthBins rows by FilmBins columns.
            return View2D(r->Data.film.data(), phantomview::FilmBins, phantomview::FilmBins,
                          Keeper(r));
          },
          "Film map, 200 x 200 (rows y, columns x), read-only.")
      .def_property_readonly(
          "primary",
          [](const std::shared_ptr<ResultValues>& r) {
            return View2D(r->Data.primary.data(), phantomview::DepthBins, phantomview::FilmBins,
                          Keeper(r));
          },
          "Central slice, primary photons, 100 x 200 (rows depth, columns x), read-only.")
      .def_property_readonly(
          "scattered",
          [](const std::shared_ptr<ResultValues>& r) {
            return View2D(r->Data.scattered.data(), phantomview::DepthBins, phantomview::FilmBins,
                          Keeper(r));
          },
          "Central slice, scattered photons, 100 x 200, read-only.");

  // Only study is positional; histories, seed (default 1), threads, progress and result must be
  // passed by keyword.
  module.def("simulate", &Simulate, py::arg("study"), py::kw_only(),
             py::arg("histories") = py::none(), py::arg("seed") = 1, py::arg("threads") = 0,
             py::arg("progress") = py::none(), py::arg("result") = py::none(), kSimulateDoc);
  module.def(
      "read_companion",
      [](const py::object& path) {
        const std::string file = PathText(path);
        // A companion file that cannot be read reaches Python as StudyError through StudyCall;
        // such a Run has an empty `written`.
        return StudyCall([&] {
          auto values = std::make_shared<RunValues>();
          values->Companion = phantomrun::companion::readCompanionFile(file);
          return std::shared_ptr<RunValues>(std::move(values));
        });
      },
      py::arg("path"), "Reads a run's companion file (NAME.h5) into a Run.");
  module.def(
      "merge",
      [](const std::vector<py::object>& parts, const py::object& result) {
        // Checked before any path is converted or any file is opened.
        if (parts.empty())
          RaiseInput("merge needs the partial files NAME.partK-N.h5 of a split run");
        std::vector<std::string> names;
        for (const py::object& part : parts)
          names.push_back(PathText(part));
        const std::optional<std::string> resultName =
            result.is_none() ? std::nullopt : std::optional<std::string>(PathText(result));
        return StudyCall([&] {
          // mergePartialFiles writes the merged files; the Run then reads its values back from the
          // companion file it wrote.
          const phantomrun::MergeOutcome merged = phantomrun::mergePartialFiles(names, resultName);
          auto values = std::make_shared<RunValues>();
          values->Companion = phantomrun::companion::readCompanionFile(merged.companionName);
          // `written` names both merged files, in the same form that `written` takes for a run
          // that wrote its result.
          values->Written = merged.resultName + " and " + merged.companionName;
          return values;
        });
      },
      py::arg("parts"), py::kw_only(), py::arg("result") = py::none(),
      R"(Merges the partial files of a split seeded run (phantomrun --seed S --part K/N) into the
run's result file and companion file, as `phantomrun merge` does: checked to come from one run
and to hold every chunk once. result names the result file (default: the name the partial files
carry). Returns the merged Run. Raises StudyError naming the files when they do not make up one
run.)");
  module.def(
      "read_result",
      [](const py::object& path) {
        const std::string file = PathText(path);
        return StudyCall([&] {
          auto values = std::make_shared<ResultValues>();
          // readResultFile checks the layout as it reads; its errors reach Python as StudyError.
          values->Data = phantomview::readResultFile(file);
          return std::shared_ptr<ResultValues>(std::move(values));
        });
      },
      py::arg("path"), "Reads the result file phantomrun writes (layout checked line by line).");
}

}  // namespace xray_python
