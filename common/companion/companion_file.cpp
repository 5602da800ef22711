/*
 * Writes and reads phantomrun's companion and partial HDF5 files. The fields of each are listed
 * once, in companionFields and partialFields, templated on an Io that is either Writer or Reader,
 * so both directions go through the same names, places and order; Io::Reading lets a field be
 * written without being read back. Every file starts with file_kind and format_version, which
 * reading checks before any field, and a partial file adds a "partial" group after the companion
 * content. Writing first calls silenceLibrary, then refuses to replace a regular file whose
 * file_kind is not one of phantomrun's, then builds the file through replaceFileWith; reading goes
 * through readFileWith.
 */
#include "common/companion/companion_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <stdexcept>

#include "common/companion/hdf5_io.h"
#include "common/companion/study_group.h"

namespace phantomrun::companion {

namespace {

using namespace hdf5;

// Written into every file so that readers can tell the kinds apart and refuse later layouts.
constexpr const char* CompanionKind = "phantomrun companion";
// readCompanionContent accepts this kind as well, so the companion part of a partial file reads
// like a companion file.
constexpr const char* PartialKind = "phantomrun partial";
// Reading refuses any value other than this one, earlier as well as later.
constexpr int32_t FormatVersion = 1;

constexpr const char* PerHistory = "keV per history";

// How the rows and columns of the maps lie, said in every map: the film maps run from y = 0
// down the rows, while phantomview's film pictures and TIFF files put y upward.
constexpr const char* FilmOrientation =
    "row 0 is y 0 to 0.2 cm, column 0 is x 0 to 0.2 cm (rows in the order of the result file); "
    "phantomview's TIFF and PNG film maps put y upward, their top row being y 39.8 to 40 cm";
constexpr const char* SliceOrientation =
    "row 0 is depth 0 to 0.2 cm, column 0 is x 0 to 0.2 cm, as in phantomview's TIFF and PNG "
    "slice maps";

// The shapes of the maps, rows by columns: film maps [iy][ix], slice maps [iz][ix].
struct MapShape {
  int32_t rows = 0;
  int32_t columns = 0;
};
constexpr MapShape FilmMap{FilmCells, FilmCells};
constexpr MapShape SliceMap{DepthCells, FilmCells};

// The fields of the files are listed once, in companionFields and partialFields below, in the
// order they stand in the file. Writing walks the list with a Writer, reading with a Reader;
// both take every field with its name, its place and, where the file states them, its unit
// and meaning.

class Writer {
 public:
  // Lets companionFields use `if constexpr` for steps taken in one direction only.
  static constexpr bool Reading = false;

  // Creates the group when writing and opens it when reading; the returned Handle must stay alive
  // while the fields inside it are handled.
  Handle group(hid_t parent, const char* name) { return createGroup(parent, name); }
  void text(hid_t object, const char* name, const std::string& value) {
    writeStringAttribute(object, name, value);
  }
  template <class T>
  void number(hid_t object, const char* name, const T& value) {
    writeNumberAttribute<T>(object, name, value);
  }
  // A text attribute that is there only when not empty.
  void optionalText(hid_t object, const char* name, const std::string& value) {
    // An empty text leaves the attribute out, and Reader::optionalText gives "" when it is
    // missing, so "" survives the round trip.
    if (!value.empty())
      writeStringAttribute(object, name, value);
  }
  // An attribute that is there only when `present`.
  template <class T>
  void optionalNumber(hid_t object, const char* name, const bool& present, const T& value) {
    // The seed attribute exists only for seeded runs; on reading, its presence sets `seeded`.
    if (present)
      writeNumberAttribute<T>(object, name, value);
  }
  void lines(hid_t parent, const char* name, const std::array<std::string, HeaderLines>& lines,
             const char* /*shownAs*/) {
    // shownAs is used only by Reader, in its error message.
    writeStringList(parent, name, lines.data(), lines.size());
  }
  void scalar(hid_t parent, const char* name, const double& value, const char* unit) {
    Handle set = writeDataset(parent, name, {}, &value);
    writeStringAttribute(set, "unit", unit);
  }
  void map(hid_t parent, const char* name, const Map& map, MapShape shape, const char* meaning) {
    // Checks only that the values fill rows x columns (a 200 x 200 film map needs 40000); the
    // dataset takes the map's own size, and `shape` only picks the orientation text.
    if (map.values.size() != static_cast<std::size_t>(map.rows) * map.columns)
      throw Hdf5Failure(std::string("map ") + name + " has the wrong number of cells");
    Handle set = writeDataset(parent, name,
                              {static_cast<hsize_t>(map.rows), static_cast<hsize_t>(map.columns)},
                              map.values.data());
    writeStringAttribute(set, "unit", PerHistory);
    writeStringAttribute(set, "meaning", meaning);
    // Orientation is chosen by row count: film maps have FilmCells (200) rows and slice maps
    // DepthCells (100), so a map of 100 rows gets SliceOrientation.
    writeStringAttribute(set, "orientation",
                         shape.rows == FilmMap.rows ? FilmOrientation : SliceOrientation);
  }
  void span(hid_t parent, const char* name, const xray::CellRange& s) {
    // A cell range is stored as two int32 values, first then last.
    const int32_t cells[2] = {s.first, s.last};
    writeDataset(parent, name, {2}, cells);
  }
  void estimate(hid_t parent, const char* name, const Estimate& e, const char* unit) {
    // The value is the dataset itself and the standard error an attribute on it.
    Handle set = writeDataset(parent, name, {}, &e.value);
    writeNumberAttribute(set, "standard_error", e.error);
    writeStringAttribute(set, "unit", unit);
  }
  void namedHashes(hid_t parent, const char* namesName, const char* hashesName,
                   const std::vector<std::array<std::string, 2>>& namesAndHashes) {
    std::vector<std::string> names, hashes;
    // Splits the pairs into two parallel lists in the same order, so index i of one belongs with
    // index i of the other.
    for (const auto& [name, hash] : namesAndHashes) {
      names.push_back(name);
      hashes.push_back(hash);
    }
    writeStringList(parent, namesName, names.data(), names.size());
    writeStringList(parent, hashesName, hashes.data(), hashes.size());
  }
  void numberList(hid_t parent, const char* name, const std::vector<uint64_t>& values) {
    // The exact sums go out as one flat list of 64-bit words, in the order PartialState keeps
    // them.
    writeDataset(parent, name, {static_cast<hsize_t>(values.size())}, values.data());
  }
};

class Reader {
 public:
  static constexpr bool Reading = true;

  Handle group(hid_t parent, const char* name) { return openGroup(parent, name); }
  void text(hid_t object, const char* name, std::string& value) {
    value = readStringAttribute(object, name);
  }
  template <class T>
  void number(hid_t object, const char* name, T& value) {
    value = readNumberAttribute<T>(object, name);
  }
  void optionalText(hid_t object, const char* name, std::string& value) {
    value = attributeExists(object, name) ? readStringAttribute(object, name) : std::string();
  }
  template <class T>
  void optionalNumber(hid_t object, const char* name, bool& present, T& value) {
    present = attributeExists(object, name);
    if (present)
      value = readNumberAttribute<T>(object, name);
  }
  void lines(hid_t parent, const char* name, std::array<std::string, HeaderLines>& lines,
             const char* shownAs) {
    const std::vector<std::string> read = readStringList(parent, name);
    // Any count other than nine is refused, naming the dataset as shownAs (for example
    // "partial/result_header").
    if (read.size() != HeaderLines)
      throw Hdf5Failure(std::string("dataset ") + shownAs + " does not hold 9 lines");
    std::copy(read.begin(), read.end(), lines.begin());
  }
  void scalar(hid_t parent, const char* name, double& value, const char* /*unit*/) {
    // The unit is not checked; at(0) throws std::out_of_range when nothing was read.
    value = readNumbers<double>(parent, name, {}).at(0);
  }
  void map(hid_t parent, const char* name, Map& map, MapShape shape, const char* /*meaning*/) {
    // Rows and columns come from the expected shape, not the file, and readNumbers is asked for
    // exactly those dimensions.
    map = Map{shape.rows, shape.columns, {}};
    map.values = readNumbers<double>(
        parent, name, {static_cast<hsize_t>(shape.rows), static_cast<hsize_t>(shape.columns)});
  }
  void span(hid_t parent, const char* name, xray::CellRange& s) {
    const std::vector<int32_t> cells = readNumbers<int32_t>(parent, name, {2});
    s = {cells[0], cells[1]};
  }
  void estimate(hid_t parent, const char* name, Estimate& e, const char* unit) {
    // Reads the value as a scalar, then reopens the same dataset for its standard_error attribute.
    scalar(parent, name, e.value, unit);
    Handle set = openDataset(parent, name);
    e.error = readNumberAttribute<double>(set, "standard_error");
  }
  void namedHashes(hid_t parent, const char* namesName, const char* hashesName,
                   std::vector<std::array<std::string, 2>>& namesAndHashes) {
    const std::vector<std::string> names = readStringList(parent, namesName);
    const std::vector<std::string> hashes = readStringList(parent, hashesName);
    // Lists of unequal length could not be paired, so they are refused.
    if (names.size() != hashes.size())
      throw Hdf5Failure(std::string("datasets partial/") + namesName + " and partial/" +
                        hashesName + " differ in length");
    // Appends rather than replaces; readPartialContent passes a freshly made PartialState, so the
    // list starts empty.
    for (std::size_t i = 0; i < names.size(); ++i)
      namesAndHashes.push_back({names[i], hashes[i]});
  }
  void numberList(hid_t parent, const char* name, std::vector<uint64_t>& values) {
    values = readNumberList<uint64_t>(parent, name);
  }
};

// The fields of a companion file (and of the companion part of a partial file) after its kind
// and format version. `Data` is const CompanionData when writing, CompanionData when reading.
template <class Io, class Data>
void companionFields(Io& io, hid_t file, Data& d) {
  io.text(file, "program_version", d.programVersion);
  io.text(file, "generator", d.generator);
  // Reads or writes the seed together with whether the run was seeded.
  io.optionalNumber(file, "seed", d.seeded, d.seed);
  io.number(file, "histories_requested", d.historiesRequested);
  io.number(file, "histories_simulated", d.historiesSimulated);
  io.text(file, "start_time", d.startTime);
  io.text(file, "end_time", d.endTime);
  io.number(file, "cpu_seconds", d.cpuSeconds);
  io.number(file, "wall_seconds", d.wallSeconds);
  io.optionalText(file, "times_combined", d.timesCombined);

  io.lines(file, "spectrum_header", d.spectrumHeader, "spectrum_header");

  // The group handles stay open until the function returns, after all their fields.
  Handle parameters = io.group(file, "parameters");
  io.scalar(parameters, "lead_thickness", d.leadThicknessMm, "mm");
  io.scalar(parameters, "phantom_thickness", d.phantomThicknessCm, "cm");
  io.scalar(parameters, "field_size", d.fieldSizeCm, "cm");
  io.scalar(parameters, "ffd", d.ffdCm, "cm");
  // The requested histories beside the other parameters, for readers of the file; this
  // program takes them from the attribute histories_requested.
  if constexpr (!Io::Reading)
    io.scalar(parameters, "histories", d.historiesRequested, "photons");

  Handle film = io.group(file, "film");
  io.map(film, "total", d.filmTotal, FilmMap,
         "energy times weight reaching the film cell [iy][ix]");
  io.map(film, "total_error", d.filmTotalError, FilmMap, "standard error of total");
  io.map(film, "primary", d.filmPrimary, FilmMap, "as total, photons that never interacted");
  io.map(film, "primary_error", d.filmPrimaryError, FilmMap, "standard error of primary");
  io.map(film, "scattered", d.filmScattered, FilmMap, "as total, photons scattered at least once");
  io.map(film, "scattered_error", d.filmScatteredError, FilmMap, "standard error of scattered");

  Handle slice = io.group(file, "slice");
  io.map(slice, "primary", d.slicePrimary, SliceMap,
         "energy times weight deposited by unscattered photons in cell [iz][ix]");
  io.map(slice, "primary_error", d.slicePrimaryError, SliceMap, "standard error of primary");
  io.map(slice, "scattered", d.sliceScattered, SliceMap,
         "energy times weight deposited by scattered photons in cell [iz][ix]");
  io.map(slice, "scattered_error", d.sliceScatteredError, SliceMap, "standard error of scattered");

  Handle summary = io.group(file, "summary");
  // A const reference when writing, since Data is then const.
  auto& s = d.summary;
  io.span(summary, "open_x_cells", s.cells.openX);
  io.span(summary, "lead_x_cells", s.cells.leadX);
  io.span(summary, "y_cells", s.cells.y);
  io.estimate(summary, "mean_film_open", s.meanFilmOpen, "keV per history per cell");
  io.estimate(summary, "mean_film_lead", s.meanFilmLead, "keV per history per cell");
  io.estimate(summary, "lead_to_open", s.leadToOpen, "1");
  io.estimate(summary, "scatter_to_primary_slice_open", s.scatterToPrimarySliceOpen, "1");
  io.estimate(summary, "scatter_to_primary_slice_lead", s.scatterToPrimarySliceLead, "1");
  io.estimate(summary, "scatter_to_primary_film_open", s.scatterToPrimaryFilmOpen, "1");
  io.estimate(summary, "scatter_to_primary_film_lead", s.scatterToPrimaryFilmLead, "1");
}

// The fields of the group "partial" of a partial file. `State` is const PartialState when
// writing, PartialState when reading.
template <class Io, class State>
void partialFields(Io& io, hid_t partial, State& p) {
  io.text(partial, "fingerprint", p.fingerprint);
  io.text(partial, "result_name", p.resultName);
  io.number(partial, "part", p.part);
  io.number(partial, "parts", p.parts);
  io.number(partial, "chunk_size", p.chunkSize);
  io.number(partial, "total_chunks", p.totalChunks);
  io.number(partial, "first_chunk", p.firstChunk);
  io.number(partial, "end_chunk", p.endChunk);
  io.number(partial, "total_histories", p.totalHistories);
  io.lines(partial, "result_header", p.resultHeader, "partial/result_header");
  io.namedHashes(partial, "input_files", "input_hashes", p.inputHashes);
  io.numberList(partial, "exact_sums", p.exactWords);
}

// Kind and version go first, as readCompanionContent checks them before any field.
void writeCompanionContent(hid_t file, const CompanionData& d, const char* kind) {
  writeStringAttribute(file, "file_kind", kind);
  writeNumberAttribute(file, "format_version", FormatVersion);
  Writer writer;
  companionFields(writer, file, d);
}

CompanionData readCompanionContent(hid_t file) {
  const std::string kind = readStringAttribute(file, "file_kind");
  if (kind != CompanionKind && kind != PartialKind)
    throw Hdf5Failure("not a phantomrun companion file (file_kind '" + kind + "')");
  // Any version other than FormatVersion is refused before fields are read.
  if (readNumberAttribute<int32_t>(file, "format_version") != FormatVersion)
    throw Hdf5Failure("written in a later layout (format_version)");
  CompanionData d;
  Reader reader;
  companionFields(reader, file, d);
  return d;
}

PartialState readPartialContent(hid_t file) {
  // Checks only the kind; readPartialFile has already checked the version through
  // readCompanionContent.
  if (readStringAttribute(file, "file_kind") != PartialKind)
    throw Hdf5Failure("not a partial file of a split run");
  Handle partial = openGroup(file, "partial");
  PartialState p;
  Reader reader;
  partialFields(reader, partial, p);
  return p;
}

// Refuses to write over a file phantomrun did not write.
void keepForeignFile(const std::string& path) {
  // foreignFileAt gives the reason text, which becomes part of the error.
  if (const auto problem = foreignFileAt(path)) {
    throw std::runtime_error("companion file '" + path + "' not written: " + *problem +
                             "; that file is kept as it is (rename it, or name the result "
                             "otherwise)");
  }
}

}  // namespace

std::optional<std::string> foreignFileAt(const std::string& path) {
  struct stat info {};
  // lstat does not follow links, so a missing path, a symbolic link, a directory or any other
  // non-regular file gives no objection here.
  if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
    return std::nullopt;
  std::string kind;
  try {
    // A file without file_kind leaves `kind` empty, which counts as foreign below.
    readFileWith(path, [&](hid_t file) {
      if (attributeExists(file, "file_kind"))
        kind = readStringAttribute(file, "file_kind");
    });
  } catch (const std::runtime_error& e) {
    // A regular file that cannot be opened as HDF5 lands here and is treated as foreign, with the
    // library's message in brackets.
    return std::string("a file of that name is there that phantomrun did not write (") + e.what() +
           ")";
  }
  // A study's own companion file ("phantomrun study") is phantomrun's too.
  if (kind == CompanionKind || kind == PartialKind || kind == "phantomrun study")
    return std::nullopt;
  // Any other kind, or none, is named in the reason.
  return "a file of that name is there that phantomrun did not write (" +
         (kind.empty() ? std::string("an HDF5 file without its file_kind")
                       : "an HDF5 file of file_kind '" + kind + "'") +
         ")";
}

void writeCompanionFile(const std::string& path, const CompanionData& data) {
  silenceLibrary();
  keepForeignFile(path);
  // The study group is written after the companion content and only when a study is recorded;
  // readCompanionFile never reads it back.
  replaceFileWith(path, [&](hid_t file) {
    writeCompanionContent(file, data, CompanionKind);
    if (data.study)
      writeStudyGroup(file, *data.study);
  });
}

void writePartialFile(const std::string& path, const PartialData& data) {
  silenceLibrary();
  keepForeignFile(path);
  replaceFileWith(path, [&](hid_t file) {
    writeCompanionContent(file, data.companion, PartialKind);
    // The partial group follows the companion content, the order readPartialFile reads them in.
    Handle partial = createGroup(file, "partial");
    Writer writer;
    partialFields(writer, partial, data.state);
  });
}

CompanionData readCompanionFile(const std::string& path) {
  CompanionData d;
  // The result is assigned inside the callback, while the file is open.
  readFileWith(path, [&](hid_t file) { d = readCompanionContent(file); });
  return d;
}

PartialData readPartialFile(const std::string& path) {
  PartialData d;
  readFileWith(path, [&](hid_t file) {
    // Companion content first: it checks kind and version and throws before readPartialContent
    // runs when either is wrong.
    d.companion = readCompanionContent(file);
    d.state = readPartialContent(file);
  });
  return d;
}

}  // namespace phantomrun::companion
