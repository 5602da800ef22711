/*
 * Writes and reads the HDF5 companion file of a run and the partial file of one part of a split
 * run. Writing goes through replaceFileWith, which builds the file under a temporary name via
 * common::ReplaceFileWith, fills it with writeCompanionContent (followed by writePartialContent
 * for a partial file) and renames it over the path. Reading goes through readFile, which checks
 * that the path is readable and is HDF5, opens it read-only and hands it to readCompanionContent
 * and, for a partial file, readPartialContent. Every HDF5 identifier lives in a Handle, so it is
 * closed even when an Hdf5Failure unwinds, and the public functions turn each Hdf5Failure into a
 * std::runtime_error naming the path. A partial file is a companion file with its own file_kind
 * plus a "partial" group, so readCompanionContent accepts both kinds.
 */
#include "companion_file.h"

#include <hdf5.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <stdexcept>

#include "common/file_replace.h"

namespace phantomrun::companion {

namespace {

// Written into every file so that readers can tell the kinds apart and refuse later layouts.
constexpr const char* CompanionKind = "phantomrun companion";
constexpr const char* PartialKind = "phantomrun partial";
// readCompanionContent refuses any file whose format_version attribute differs from this value.
constexpr int32_t FormatVersion = 1;

// The unit attribute of every film and slice map dataset.
constexpr const char* PerHistory = "keV per history";

// Failures inside this file carry a message; the public functions add the file's name.
struct Hdf5Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// An HDF5 identifier closed by its own close function at the end of its scope.
class Handle {
 public:
  // A negative identifier is how HDF5 create and open calls report failure; throwing here means no
  // Handle ever owns an invalid identifier, and the failure carries `what` as its message.
  Handle(hid_t id, herr_t (*close)(hid_t), const std::string& what) : id_(id), close_(close) {
    if (id_ < 0)
      throw Hdf5Failure(what);
  }
  // The source is left holding -1 so only one destructor closes the identifier; this is what lets
  // stringType, group, dataset and openDataset return their Handle by value.
  Handle(Handle&& other) noexcept : id_(other.id_), close_(other.close_) { other.id_ = -1; }
  // Copying and assignment are deleted so that one identifier is never closed twice.
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  Handle& operator=(Handle&&) = delete;
  // The close status is dropped here; use close() where a failed close must be reported.
  ~Handle() {
    if (id_ >= 0)
      close_(id_);
  }
  // Lets a Handle be passed straight to any HDF5 call that takes a hid_t.
  operator hid_t() const { return id_; }
  // Closes now and reports the outcome: closing a file writes what the library still holds.
  herr_t close() {
    const herr_t status = close_(id_);
    // After close() the destructor sees -1 and does nothing.
    id_ = -1;
    return status;
  }

 private:
  hid_t id_;
  herr_t (*close_)(hid_t);
};

// HDF5 functions return a negative herr_t on failure.
void check(herr_t status, const std::string& what) {
  if (status < 0)
    throw Hdf5Failure(what);
}

// ---- writing ----

Handle stringType() {
  // The predefined C string type is copied and the copy is made variable-length, so each string is
  // written from, and read into, a char pointer rather than a fixed-size buffer.
  Handle type(H5Tcopy(H5T_C_S1), H5Tclose, "string type");
  check(H5Tset_size(type, H5T_VARIABLE), "string type");
  return type;
}

void stringAttribute(hid_t object, const char* name, const std::string& value) {
  Handle type = stringType();
  Handle space(H5Screate(H5S_SCALAR), H5Sclose, name);
  Handle attribute(H5Acreate2(object, name, type, space, H5P_DEFAULT, H5P_DEFAULT), H5Aclose,
                   std::string("attribute ") + name);
  // With a variable-length string type H5Awrite takes the address of a char pointer; `value` must
  // stay alive until the write returns.
  const char* text = value.c_str();
  check(H5Awrite(attribute, type, &text), std::string("attribute ") + name);
}

template <class T>
hid_t nativeType() {
  // Only double, int32_t and uint64_t are used; any other T falls through to the uint64 type.
  if constexpr (std::is_same_v<T, double>)
    return H5T_NATIVE_DOUBLE;
  else if constexpr (std::is_same_v<T, int32_t>)
    return H5T_NATIVE_INT32;
  else
    return H5T_NATIVE_UINT64;
}

template <class T>
void numberAttribute(hid_t object, const char* name, T value) {
  Handle space(H5Screate(H5S_SCALAR), H5Sclose, name);
  // A scalar attribute holding one value, stored in the native type matching T.
  Handle attribute(H5Acreate2(object, name, nativeType<T>(), space, H5P_DEFAULT, H5P_DEFAULT),
                   H5Aclose, std::string("attribute ") + name);
  check(H5Awrite(attribute, nativeType<T>(), &value), std::string("attribute ") + name);
}

Handle group(hid_t parent, const char* name) {
  return Handle(H5Gcreate2(parent, name, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT), H5Gclose,
                std::string("group ") + name);
}

// An empty `shape` gives a scalar dataset holding one value; otherwise `data` must hold the
// product of the dimensions. The dataset is returned still open so that callers can attach
// attributes to it.
template <class T>
Handle dataset(hid_t parent, const char* name, const std::vector<hsize_t>& shape, const T* data) {
  Handle space(shape.empty()
                   ? H5Screate(H5S_SCALAR)
                   : H5Screate_simple(static_cast<int>(shape.size()), shape.data(), nullptr),
               H5Sclose, name);
  Handle set(
      H5Dcreate2(parent, name, nativeType<T>(), space, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT),
      H5Dclose, std::string("dataset ") + name);
  check(H5Dwrite(set, nativeType<T>(), H5S_ALL, H5S_ALL, H5P_DEFAULT, data),
        std::string("dataset ") + name);
  return set;
}

void scalar(hid_t parent, const char* name, double value, const char* unit) {
  Handle set = dataset(parent, name, {}, &value);
  stringAttribute(set, "unit", unit);
}

void mapDataset(hid_t parent, const char* name, const Map& map, const char* meaning) {
  // The dataset reads rows times columns values from map.values, so a shorter vector would be read
  // past its end; for example rows 3 and columns 4 need exactly 12 values. The product is taken in
  // size_t.
  if (map.values.size() != static_cast<std::size_t>(map.rows) * map.columns)
    throw Hdf5Failure(std::string("map ") + name + " has the wrong number of cells");
  Handle set =
      dataset(parent, name, {static_cast<hsize_t>(map.rows), static_cast<hsize_t>(map.columns)},
              map.values.data());
  stringAttribute(set, "unit", PerHistory);
  stringAttribute(set, "meaning", meaning);
}

void stringList(hid_t parent, const char* name, const std::string* values, std::size_t count) {
  Handle type = stringType();
  // The array of pointers handed to H5Dwrite refers into `values`, which must outlive the write.
  const hsize_t n = count;
  Handle space(H5Screate_simple(1, &n, nullptr), H5Sclose, name);
  Handle set(H5Dcreate2(parent, name, type, space, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT), H5Dclose,
             std::string("dataset ") + name);
  std::vector<const char*> texts;
  for (std::size_t i = 0; i < count; ++i)
    texts.push_back(values[i].c_str());
  check(H5Dwrite(set, type, H5S_ALL, H5S_ALL, H5P_DEFAULT, texts.data()),
        std::string("dataset ") + name);
}

// The value goes in a scalar dataset and its standard error in an attribute on it; readFigure
// reads both back.
void figure(hid_t parent, const char* name, const Figure& f, const char* unit) {
  Handle set = dataset(parent, name, {}, &f.value);
  numberAttribute(set, "standard_error", f.standardError);
  stringAttribute(set, "unit", unit);
}

void span(hid_t parent, const char* name, const CellSpan& s) {
  // Stored as a two-element int32 dataset [first, last]; the returned Handle is dropped, closing
  // it at once.
  const int32_t cells[2] = {s.first, s.last};
  dataset(parent, name, {2}, cells);
}

void writeCompanionContent(hid_t file, const CompanionData& d, const char* kind) {
  stringAttribute(file, "file_kind", kind);
  numberAttribute(file, "format_version", FormatVersion);
  stringAttribute(file, "program_version", d.programVersion);
  stringAttribute(file, "generator", d.generator);
  // The seed attribute is written only for seeded runs; readCompanionContent takes its presence as
  // the seeded flag.
  if (d.seeded)
    numberAttribute(file, "seed", d.seed);
  numberAttribute(file, "histories_requested", d.historiesRequested);
  numberAttribute(file, "histories_simulated", d.historiesSimulated);
  stringAttribute(file, "start_time", d.startTime);
  stringAttribute(file, "end_time", d.endTime);
  numberAttribute(file, "cpu_seconds", d.cpuSeconds);
  numberAttribute(file, "wall_seconds", d.wallSeconds);

  // Reading requires exactly HeaderLines entries in this list.
  stringList(file, "spectrum_header", d.spectrumHeader.data(), d.spectrumHeader.size());

  // Each group Handle stays open until the end of the function, while its datasets are created
  // inside it.
  Handle parameters = group(file, "parameters");
  scalar(parameters, "lead_thickness", d.leadThicknessMm, "mm");
  scalar(parameters, "phantom_thickness", d.phantomThicknessCm, "cm");
  scalar(parameters, "field_size", d.fieldSizeCm, "cm");
  scalar(parameters, "ffd", d.ffdCm, "cm");
  // The requested histories also go here as a dataset; readCompanionContent reads them from the
  // file attribute only.
  scalar(parameters, "histories", d.historiesRequested, "photons");

  Handle film = group(file, "film");
  // Written with each map's own rows and columns, but reading accepts only FilmCells by FilmCells,
  // indexed [iy][ix].
  mapDataset(film, "total", d.filmTotal, "energy times weight reaching the film cell [iy][ix]");
  mapDataset(film, "total_error", d.filmTotalError, "standard error of total");
  mapDataset(film, "primary", d.filmPrimary, "as total, photons that never interacted");
  mapDataset(film, "primary_error", d.filmPrimaryError, "standard error of primary");
  mapDataset(film, "scattered", d.filmScattered, "as total, photons scattered at least once");
  mapDataset(film, "scattered_error", d.filmScatteredError, "standard error of scattered");

  Handle slice = group(file, "slice");
  // Slice maps are indexed [iz][ix] and are read back as DepthCells by FilmCells.
  mapDataset(slice, "primary", d.slicePrimary,
             "energy times weight deposited by unscattered photons in cell [iz][ix]");
  mapDataset(slice, "primary_error", d.slicePrimaryError, "standard error of primary");
  mapDataset(slice, "scattered", d.sliceScattered,
             "energy times weight deposited by scattered photons in cell [iz][ix]");
  mapDataset(slice, "scattered_error", d.sliceScatteredError, "standard error of scattered");

  Handle summary = group(file, "summary");
  const SummaryFigures& s = d.summary;
  span(summary, "open_x_cells", s.openX);
  span(summary, "lead_x_cells", s.leadX);
  span(summary, "y_cells", s.y);
  figure(summary, "mean_film_open", s.meanFilmOpen, "keV per history per cell");
  figure(summary, "mean_film_lead", s.meanFilmLead, "keV per history per cell");
  figure(summary, "lead_to_open", s.leadToOpen, "1");
  figure(summary, "scatter_to_primary_slice_open", s.scatterToPrimarySliceOpen, "1");
  figure(summary, "scatter_to_primary_slice_lead", s.scatterToPrimarySliceLead, "1");
  figure(summary, "scatter_to_primary_film_open", s.scatterToPrimaryFilmOpen, "1");
  figure(summary, "scatter_to_primary_film_lead", s.scatterToPrimaryFilmLead, "1");
}

void writePartialContent(hid_t file, const PartialState& p) {
  Handle partial = group(file, "partial");
  stringAttribute(partial, "fingerprint", p.fingerprint);
  stringAttribute(partial, "result_name", p.resultName);
  numberAttribute(partial, "part", p.part);
  numberAttribute(partial, "parts", p.parts);
  numberAttribute(partial, "chunk_size", p.chunkSize);
  numberAttribute(partial, "total_chunks", p.totalChunks);
  numberAttribute(partial, "first_chunk", p.firstChunk);
  numberAttribute(partial, "end_chunk", p.endChunk);
  numberAttribute(partial, "total_histories", p.totalHistories);
  stringList(partial, "result_header", p.resultHeader.data(), p.resultHeader.size());
  // The (name, hash) pairs are split into two parallel lists of equal length; readPartialContent
  // pairs them again by index and refuses lists of different lengths.
  std::vector<std::string> names, hashes;
  for (const auto& [name, hash] : p.inputHashes) {
    names.push_back(name);
    hashes.push_back(hash);
  }
  stringList(partial, "input_files", names.data(), names.size());
  stringList(partial, "input_hashes", hashes.data(), hashes.size());
  // The exact sums are stored as a one-dimensional uint64 list of whatever length exactWords has.
  dataset(partial, "exact_sums", {static_cast<hsize_t>(p.exactWords.size())}, p.exactWords.data());
}

// Writes through `write` under a temporary name in the same folder and renames the result over
// `path` (common's replace-by-rename), turning the failure into an error naming the file.
void replaceFileWith(const std::string& path, const std::function<void(hid_t file)>& write) {
  const auto error = common::ReplaceFileWith(
      path, [&](const std::string& temporary) -> std::optional<std::string> {
        try {
          // H5F_ACC_EXCL makes the create fail if a file already exists under the temporary name.
          Handle file(H5Fcreate(temporary.c_str(), H5F_ACC_EXCL, H5P_DEFAULT, H5P_DEFAULT),
                      H5Fclose, "the HDF5 library cannot create it");
          // If `write` throws, the Handle's destructor closes the half-written file and the
          // message is returned as the error.
          write(file);
          // Closing writes what the library still holds.
          check(file.close(), "the HDF5 library cannot complete it");
          return std::nullopt;
        } catch (const Hdf5Failure& failure) {
          return failure.what();
        }
      });
  // The failure reason is reported with the target path, not the temporary name.
  if (error)
    throw std::runtime_error("companion file '" + path + "': " + *error);
}

void silenceLibrary() {
  // The library's own error stack printing would write to standard error behind our messages.
  H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
}

// ---- reading ----

bool exists(hid_t parent, const char* name) {
  // H5Lexists is negative on error, so an error counts as missing.
  return H5Lexists(parent, name, H5P_DEFAULT) > 0;
}

std::string readStringAttribute(hid_t object, const char* name) {
  // Checked first so that a missing attribute gets its own message instead of an open failure.
  if (H5Aexists(object, name) <= 0)
    throw Hdf5Failure(std::string("attribute ") + name + " is missing");
  Handle attribute(H5Aopen(object, name, H5P_DEFAULT), H5Aclose, name);
  Handle type = stringType();
  char* text = nullptr;
  // Reading through the variable-length string type makes the library allocate the text, which
  // H5free_memory releases; a null text reads as empty.
  check(H5Aread(attribute, type, &text), std::string("attribute ") + name + " is not a text");
  std::string value = text == nullptr ? "" : text;
  H5free_memory(text);
  return value;
}

template <class T>
T readNumberAttribute(hid_t object, const char* name) {
  if (H5Aexists(object, name) <= 0)
    throw Hdf5Failure(std::string("attribute ") + name + " is missing");
  Handle attribute(H5Aopen(object, name, H5P_DEFAULT), H5Aclose, name);
  Handle space(H5Aget_space(attribute), H5Sclose, name);
  // Only a single element may be read into the one `value`; a larger attribute would be written
  // past it.
  if (H5Sget_simple_extent_npoints(space) != 1)
    throw Hdf5Failure(std::string("attribute ") + name + " is not a single number");
  T value{};
  // H5Aread converts the stored type to the requested native type, so an attribute stored with
  // another numeric type is still read when the conversion is possible.
  check(H5Aread(attribute, nativeType<T>(), &value),
        std::string("attribute ") + name + " is not a number");
  return value;
}

Handle openDataset(hid_t parent, const std::string& name) {
  if (!exists(parent, name.c_str()))
    throw Hdf5Failure("dataset " + name + " is missing");
  return Handle(H5Dopen2(parent, name.c_str(), H5P_DEFAULT), H5Dclose, "dataset " + name);
}

std::vector<hsize_t> shapeOf(hid_t set, const std::string& name) {
  Handle space(H5Dget_space(set), H5Sclose, name);
  // A scalar dataset has rank 0, giving an empty shape that matches the {} that readScalar
  // expects.
  const int rank = H5Sget_simple_extent_ndims(space);
  if (rank < 0)
    throw Hdf5Failure("dataset " + name + " has no shape");
  std::vector<hsize_t> shape(static_cast<std::size_t>(rank));
  H5Sget_simple_extent_dims(space, shape.data(), nullptr);
  return shape;
}

template <class T>
std::vector<T> readNumbers(hid_t parent, const std::string& name,
                           const std::vector<hsize_t>& expected) {
  Handle set = openDataset(parent, name);
  const std::vector<hsize_t> shape = shapeOf(set, name);
  // The shape must equal `expected` exactly, dimension by dimension; for example a span must be
  // {2}, and a film map of any other size is refused.
  if (shape != expected)
    throw Hdf5Failure("dataset " + name + " has an unexpected shape");
  std::size_t count = 1;
  for (hsize_t n : shape)
    count *= n;
  // The buffer holds the product of the dimensions, which is how many values H5Dread writes.
  std::vector<T> values(count);
  check(H5Dread(set, nativeType<T>(), H5S_ALL, H5S_ALL, H5P_DEFAULT, values.data()),
        "dataset " + name + " cannot be read as numbers");
  return values;
}

// A 1-dimensional dataset of any length.
template <class T>
std::vector<T> readNumberList(hid_t parent, const std::string& name) {
  Handle set = openDataset(parent, name);
  const std::vector<hsize_t> shape = shapeOf(set, name);
  // The dataset's own shape is passed on as the expected one, so any length passes readNumbers
  // once it is one-dimensional.
  if (shape.size() != 1)
    throw Hdf5Failure("dataset " + name + " is not a list");
  return readNumbers<T>(parent, name, shape);
}

std::vector<std::string> readStringList(hid_t parent, const std::string& name) {
  Handle set = openDataset(parent, name);
  const std::vector<hsize_t> shape = shapeOf(set, name);
  if (shape.size() != 1)
    throw Hdf5Failure("dataset " + name + " is not a list of texts");
  Handle type = stringType();
  // One null pointer per entry; the library allocates each text, and each is freed after being
  // copied into the result.
  std::vector<char*> texts(shape[0], nullptr);
  check(H5Dread(set, type, H5S_ALL, H5S_ALL, H5P_DEFAULT, texts.data()),
        "dataset " + name + " is not a list of texts");
  std::vector<std::string> values;
  for (char* text : texts) {
    values.emplace_back(text == nullptr ? "" : text);
    H5free_memory(text);
  }
  return values;
}

Map readMap(hid_t parent, const std::string& name, int32_t rows, int32_t columns) {
  Map map{rows, columns, {}};
  map.values = readNumbers<double>(parent, name,
                                   {static_cast<hsize_t>(rows), static_cast<hsize_t>(columns)});
  return map;
}

double readScalar(hid_t parent, const std::string& name) {
  // An expected shape of {} yields exactly one value.
  return readNumbers<double>(parent, name, {}).at(0);
}

Figure readFigure(hid_t parent, const std::string& name) {
  Figure f;
  f.value = readScalar(parent, name);
  // The dataset is opened a second time to read its standard_error attribute.
  Handle set = openDataset(parent, name);
  f.standardError = readNumberAttribute<double>(set, "standard_error");
  return f;
}

CellSpan readSpan(hid_t parent, const std::string& name) {
  const std::vector<int32_t> cells = readNumbers<int32_t>(parent, name, {2});
  return {cells[0], cells[1]};
}

Handle openGroup(hid_t parent, const char* name) {
  if (!exists(parent, name))
    throw Hdf5Failure(std::string("group ") + name + " is missing");
  return Handle(H5Gopen2(parent, name, H5P_DEFAULT), H5Gclose, std::string("group ") + name);
}

CompanionData readCompanionContent(hid_t file) {
  const std::string kind = readStringAttribute(file, "file_kind");
  // Both kinds pass, so a partial file can also be read as a plain companion file.
  if (kind != CompanionKind && kind != PartialKind)
    throw Hdf5Failure("not a phantomrun companion file (file_kind '" + kind + "')");
  if (readNumberAttribute<int32_t>(file, "format_version") != FormatVersion)
    throw Hdf5Failure("written in a later layout (format_version)");
  CompanionData d;
  d.programVersion = readStringAttribute(file, "program_version");
  d.generator = readStringAttribute(file, "generator");
  // An absent seed attribute means an unseeded run, matching how writeCompanionContent writes it.
  d.seeded = H5Aexists(file, "seed") > 0;
  if (d.seeded)
    d.seed = readNumberAttribute<uint64_t>(file, "seed");
  d.historiesRequested = readNumberAttribute<double>(file, "histories_requested");
  d.historiesSimulated = readNumberAttribute<uint64_t>(file, "histories_simulated");
  d.startTime = readStringAttribute(file, "start_time");
  d.endTime = readStringAttribute(file, "end_time");
  d.cpuSeconds = readNumberAttribute<double>(file, "cpu_seconds");
  d.wallSeconds = readNumberAttribute<double>(file, "wall_seconds");
  const std::vector<std::string> header = readStringList(file, "spectrum_header");
  // The list must hold exactly HeaderLines texts before they are copied into the fixed-size
  // header.
  if (header.size() != HeaderLines)
    throw Hdf5Failure("dataset spectrum_header does not hold 9 lines");
  std::copy(header.begin(), header.end(), d.spectrumHeader.begin());

  Handle parameters = openGroup(file, "parameters");
  d.leadThicknessMm = readScalar(parameters, "lead_thickness");
  d.phantomThicknessCm = readScalar(parameters, "phantom_thickness");
  d.fieldSizeCm = readScalar(parameters, "field_size");
  d.ffdCm = readScalar(parameters, "ffd");

  Handle film = openGroup(file, "film");
  d.filmTotal = readMap(film, "total", FilmCells, FilmCells);
  d.filmTotalError = readMap(film, "total_error", FilmCells, FilmCells);
  d.filmPrimary = readMap(film, "primary", FilmCells, FilmCells);
  d.filmPrimaryError = readMap(film, "primary_error", FilmCells, FilmCells);
  d.filmScattered = readMap(film, "scattered", FilmCells, FilmCells);
  d.filmScatteredError = readMap(film, "scattered_error", FilmCells, FilmCells);

  Handle slice = openGroup(file, "slice");
  d.slicePrimary = readMap(slice, "primary", DepthCells, FilmCells);
  d.slicePrimaryError = readMap(slice, "primary_error", DepthCells, FilmCells);
  d.sliceScattered = readMap(slice, "scattered", DepthCells, FilmCells);
  d.sliceScatteredError = readMap(slice, "scattered_error", DepthCells, FilmCells);

  Handle summary = openGroup(file, "summary");
  SummaryFigures& s = d.summary;
  s.openX = readSpan(summary, "open_x_cells");
  s.leadX = readSpan(summary, "lead_x_cells");
  s.y = readSpan(summary, "y_cells");
  s.meanFilmOpen = readFigure(summary, "mean_film_open");
  s.meanFilmLead = readFigure(summary, "mean_film_lead");
  s.leadToOpen = readFigure(summary, "lead_to_open");
  s.scatterToPrimarySliceOpen = readFigure(summary, "scatter_to_primary_slice_open");
  s.scatterToPrimarySliceLead = readFigure(summary, "scatter_to_primary_slice_lead");
  s.scatterToPrimaryFilmOpen = readFigure(summary, "scatter_to_primary_film_open");
  s.scatterToPrimaryFilmLead = readFigure(summary, "scatter_to_primary_film_lead");
  return d;
}

PartialState readPartialContent(hid_t file) {
  // Only the kind is checked here; format_version has already been checked by
  // readCompanionContent, which readPartialFile calls first.
  if (readStringAttribute(file, "file_kind") != PartialKind)
    throw Hdf5Failure("not a partial file of a split run");
  Handle partial = openGroup(file, "partial");
  PartialState p;
  p.fingerprint = readStringAttribute(partial, "fingerprint");
  p.resultName = readStringAttribute(partial, "result_name");
  p.part = readNumberAttribute<int32_t>(partial, "part");
  p.parts = readNumberAttribute<int32_t>(partial, "parts");
  p.chunkSize = readNumberAttribute<uint64_t>(partial, "chunk_size");
  p.totalChunks = readNumberAttribute<uint64_t>(partial, "total_chunks");
  p.firstChunk = readNumberAttribute<uint64_t>(partial, "first_chunk");
  p.endChunk = readNumberAttribute<uint64_t>(partial, "end_chunk");
  p.totalHistories = readNumberAttribute<uint64_t>(partial, "total_histories");
  const std::vector<std::string> header = readStringList(partial, "result_header");
  if (header.size() != HeaderLines)
    throw Hdf5Failure("dataset partial/result_header does not hold 9 lines");
  std::copy(header.begin(), header.end(), p.resultHeader.begin());
  const std::vector<std::string> names = readStringList(partial, "input_files");
  const std::vector<std::string> hashes = readStringList(partial, "input_hashes");
  if (names.size() != hashes.size())
    throw Hdf5Failure("datasets partial/input_files and partial/input_hashes differ in length");
  // Entries are re-paired by index, the inverse of the split in writePartialContent.
  for (std::size_t i = 0; i < names.size(); ++i)
    p.inputHashes.push_back({names[i], hashes[i]});
  p.exactWords = readNumberList<uint64_t>(partial, "exact_sums");
  return p;
}

template <class Read>
auto readFile(const std::string& path, Read read) {
  silenceLibrary();
  try {
    // Checked before the library sees the path so that a missing or unreadable file is reported
    // with the system's reason from errno.
    if (access(path.c_str(), R_OK) != 0)
      throw Hdf5Failure(std::strerror(errno));
    // H5Fis_hdf5 is zero for a file that is not HDF5 and negative on error; both are refused.
    if (H5Fis_hdf5(path.c_str()) <= 0)
      throw Hdf5Failure("not an HDF5 file");
    Handle file(H5Fopen(path.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT), H5Fclose, "cannot open");
    // The file Handle closes once `read` returns, after the value has been built.
    return read(file);
  } catch (const Hdf5Failure& failure) {
    throw std::runtime_error("cannot read '" + path + "': " + failure.what());
  }
}

}  // namespace

void writeCompanionFile(const std::string& path, const CompanionData& data) {
  silenceLibrary();
  // The whole file is written by writeCompanionContent with the companion kind, then renamed into
  // place.
  replaceFileWith(path, [&](hid_t file) { writeCompanionContent(file, data, CompanionKind); });
}

void writePartialFile(const std::string& path, const PartialData& data) {
  silenceLibrary();
  replaceFileWith(path, [&](hid_t file) {
    // The companion content comes first, with the partial kind, and the partial group follows
    // inside the same temporary file.
    writeCompanionContent(file, data.companion, PartialKind);
    writePartialContent(file, data.state);
  });
}

CompanionData readCompanionFile(const std::string& path) {
  return readFile(path, [](hid_t file) { return readCompanionContent(file); });
}

PartialData readPartialFile(const std::string& path) {
  return readFile(path, [](hid_t file) {
    PartialData d;
    d.companion = readCompanionContent(file);
    // The companion part is read first, so its kind and format_version checks run before the
    // partial group is read.
    d.state = readPartialContent(file);
    return d;
  });
}

}  // namespace phantomrun::companion
