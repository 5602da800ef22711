/*
 * Writes and reads the companion file of a study. writeStudyCompanionFile refuses a foreign file
 * at the path, then writes the whole file through hdf5::replaceFileWith in this order: root
 * attributes, then the /study group (writeStudyGroup, which other writers also call), then the
 * receptor maps with their unit and meaning, then one group per region. readStudyCompanionFile
 * checks file_kind before anything else, then reads back the receptor grid, four of the maps and
 * every region group. Each figure is a single-number dataset with a "unit" attribute, and each
 * position is a two-number dataset in cm.
 */
#include "common/companion/study_companion.h"

#include "common/companion/companion_file.h"
#include "common/companion/hdf5_io.h"
#include "common/companion/study_group.h"

namespace phantomrun::companion {

namespace {

using namespace hdf5;

// The file_kind value that readStudyCompanionFile requires, which keeps run companion files and
// partial files from being read as studies.
constexpr const char* StudyKind = "phantomrun study";
constexpr int32_t FormatVersion = 1;

// A scalar variable-length text stored as a dataset, not as an attribute, so that the study text
// and text parameters sit beside the number datasets.
void writeText(hid_t parent, const char* name, const std::string& value) {
  Handle type(H5Tcopy(H5T_C_S1), H5Tclose, "string type");
  check(H5Tset_size(type, H5T_VARIABLE), "string type");
  Handle space(H5Screate(H5S_SCALAR), H5Sclose, name);
  Handle set(H5Dcreate2(parent, name, type, space, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT), H5Dclose,
             std::string("dataset ") + name);
  const char* text = value.c_str();
  check(H5Dwrite(set, type, H5S_ALL, H5S_ALL, H5P_DEFAULT, &text), std::string("dataset ") + name);
}

// The empty shape makes writeDataset create a scalar dataspace holding the one value.
void scalar(hid_t parent, const char* name, double value, const std::string& unit) {
  Handle set = writeDataset(parent, name, {}, &value);
  writeStringAttribute(set, "unit", unit);
}

// Positions are pairs, such as the lower and upper x of a region, always in cm.
void pair(hid_t parent, const char* name, const double (&values)[2]) {
  Handle set = writeDataset(parent, name, {2}, values);
  writeStringAttribute(set, "unit", "cm");
}

void map(hid_t parent, const char* name, const Map& m, const std::string& unit,
         const char* meaning) {
  // Multiplied in size_t so that a large grid cannot overflow int32_t; a map of 3 rows and 4
  // columns must hold exactly 12 values, row by row.
  if (m.values.size() != static_cast<std::size_t>(m.rows) * m.columns)
    throw Hdf5Failure(std::string("map ") + name + " has the wrong number of cells");
  Handle set =
      writeDataset(parent, name, {static_cast<hsize_t>(m.rows), static_cast<hsize_t>(m.columns)},
                   m.values.data());
  writeStringAttribute(set, "unit", unit);
  writeStringAttribute(set, "meaning", meaning);
}

void writeRegion(hid_t regions, const RegionRecord& r) {
  // The group takes the region's name, so two regions of the same name make H5Gcreate2 fail and
  // the whole write fail.
  Handle g = createGroup(regions, r.name.c_str());
  writeStringAttribute(g, "kind", r.inSlab ? "voi" : "roi");
  pair(g, "x", r.x);
  pair(g, "y", r.y);
  // Only a VOI has a depth; the reader checks kind before looking for it.
  if (r.inSlab)
    pair(g, "depth", r.depth);
  // The six figures share the region's unit, which is why the reader takes that unit from "total"
  // alone.
  scalar(g, "total", r.total.value, r.unit);
  scalar(g, "total_error", r.total.error, r.unit);
  scalar(g, "primary", r.primary.value, r.unit);
  scalar(g, "primary_error", r.primary.error, r.unit);
  scalar(g, "scattered", r.scattered.value, r.unit);
  scalar(g, "scattered_error", r.scattered.error, r.unit);
  // The ratio is dimensionless, written as unit "1".
  scalar(g, "scatter_to_primary", r.scatterToPrimary.value, "1");
  scalar(g, "scatter_to_primary_error", r.scatterToPrimary.error, "1");
}

double readScalar(hid_t parent, const char* name) {
  // The shape {} accepts only a scalar dataset; .at(0) takes its single value.
  return readNumbers<double>(parent, name, {}).at(0);
}

// The names of a group's members, in the library's order of names.
std::vector<std::string> memberNames(hid_t group) {
  H5G_info_t info;
  check(H5Gget_info(group, &info), "group");
  std::vector<std::string> names;
  for (hsize_t i = 0; i < info.nlinks; ++i) {
    const ssize_t size =
        H5Lget_name_by_idx(group, ".", H5_INDEX_NAME, H5_ITER_INC, i, nullptr, 0, H5P_DEFAULT);
    if (size < 0)
      throw Hdf5Failure("group member name");
    // One extra byte for the null that the library writes: a region "lung" gives size 4, a 5-byte
    // buffer, then a resize back to 4.
    std::string name(static_cast<std::size_t>(size) + 1, '\0');
    H5Lget_name_by_idx(group, ".", H5_INDEX_NAME, H5_ITER_INC, i, name.data(), name.size(),
                       H5P_DEFAULT);
    name.resize(static_cast<std::size_t>(size));
    names.push_back(name);
  }
  return names;
}

}  // namespace

void writeStudyGroup(hid_t file, const StudyRecord& study) {
  Handle g = createGroup(file, "study");
  writeText(g, "text", study.text);
  Handle parameters = createGroup(g, "parameters");
  for (const StudyParameter& p : study.parameters) {
    if (p.isText) {
      writeText(parameters, p.key.c_str(), p.text);
    } else {
      // A number without a unit is stored as dimensionless "1". A key used twice fails the second
      // create and with it the write.
      scalar(parameters, p.key.c_str(), p.number, p.unit.empty() ? "1" : p.unit);
    }
  }
}

void writeStudyCompanionFile(const std::string& path, const StudyCompanion& d) {
  // Silenced before foreignFileAt probes the existing file.
  silenceLibrary();
  // A file of another program at `path` is left as it is, and nothing is written.
  if (const auto problem = foreignFileAt(path)) {
    throw std::runtime_error("companion file '" + path + "' not written: " + *problem +
                             "; that file is kept as it is");
  }
  replaceFileWith(path, [&](hid_t file) {
    writeStringAttribute(file, "file_kind", StudyKind);
    writeNumberAttribute<int32_t>(file, "format_version", FormatVersion);
    writeStringAttribute(file, "program_version", d.programVersion);
    writeStringAttribute(file, "generator", d.generator);
    writeNumberAttribute<uint64_t>(file, "seed", d.seed);
    writeNumberAttribute<double>(file, "histories_requested", d.historiesRequested);
    writeNumberAttribute<uint64_t>(file, "histories_simulated", d.historiesSimulated);
    writeStringAttribute(file, "start_time", d.startTime);
    writeStringAttribute(file, "end_time", d.endTime);
    writeNumberAttribute<double>(file, "cpu_seconds", d.cpuSeconds);
    writeNumberAttribute<double>(file, "wall_seconds", d.wallSeconds);
    writeStringAttribute(file, "spectrum", d.spectrum);
    writeStudyGroup(file, d.study);
    Handle receptor = createGroup(file, "receptor");
    writeNumberAttribute<double>(receptor, "pixel_cm", d.pixelCm);
    writeNumberAttribute<double>(receptor, "x0_cm", d.x0Cm);
    writeNumberAttribute<double>(receptor, "y0_cm", d.y0Cm);
    map(receptor, "total", d.receptorTotal, d.receptorUnit, "what reaches the receptor cell");
    map(receptor, "total_error", d.receptorTotalError, d.receptorUnit, "its standard error");
    map(receptor, "primary", d.receptorPrimary, d.receptorUnit,
        "the part of photons that reach the receptor without any interaction");
    map(receptor, "primary_error", d.receptorPrimaryError, d.receptorUnit, "its standard error");
    map(receptor, "scattered", d.receptorScattered, d.receptorUnit,
        "the part of photons scattered at least once");
    map(receptor, "scattered_error", d.receptorScatteredError, d.receptorUnit,
        "its standard error");
    Handle regions = createGroup(file, "regions");
    for (const RegionRecord& r : d.regions)
      writeRegion(regions, r);
  });
}

StudyCompanion readStudyCompanionFile(const std::string& path) {
  StudyCompanion d;
  readFileWith(path, [&](hid_t file) {
    // Checked before any other item, so a run companion or partial file is refused with this
    // message and not with a missing item.
    if (readStringAttribute(file, "file_kind") != StudyKind)
      throw Hdf5Failure("not the companion file of a study");
    d.historiesSimulated = readNumberAttribute<uint64_t>(file, "histories_simulated");
    d.spectrum = readStringAttribute(file, "spectrum");
    Handle receptor = openGroup(file, "receptor");
    d.pixelCm = readNumberAttribute<double>(receptor, "pixel_cm");
    d.x0Cm = readNumberAttribute<double>(receptor, "x0_cm");
    d.y0Cm = readNumberAttribute<double>(receptor, "y0_cm");
    // The shape comes from the dataset itself, so any two-dimensional map is accepted and its rows
    // and columns are taken from it.
    const auto readMap = [&](const char* name, Map& m) {
      Handle set = openDataset(receptor, name);
      const std::vector<hsize_t> shape = shapeOf(set, name);
      if (shape.size() != 2)
        throw Hdf5Failure(std::string("dataset ") + name + " is not a map");
      m.rows = static_cast<int32_t>(shape[0]);
      m.columns = static_cast<int32_t>(shape[1]);
      m.values = readNumbers<double>(receptor, name, shape);
    };
    readMap("total", d.receptorTotal);
    readMap("total_error", d.receptorTotalError);
    readMap("primary", d.receptorPrimary);
    readMap("scattered", d.receptorScattered);
    Handle regions = openGroup(file, "regions");
    // Regions come back sorted by name, not in the order they were written: "roi_b" written before
    // "roi_a" reads back second.
    for (const std::string& name : memberNames(regions)) {
      Handle g = openGroup(regions, name.c_str());
      RegionRecord r;
      r.name = name;
      // Any kind other than "voi" reads as an ROI.
      r.inSlab = readStringAttribute(g, "kind") == "voi";
      const auto two = [&](const char* item, double(&out)[2]) {
        const std::vector<double> v = readNumbers<double>(g, item, {2});
        out[0] = v[0];
        out[1] = v[1];
      };
      two("x", r.x);
      two("y", r.y);
      if (r.inSlab)
        two("depth", r.depth);
      r.total = {readScalar(g, "total"), readScalar(g, "total_error")};
      // The unit of the figures is taken from the "total" dataset; the writer gave the same unit
      // to every figure except the ratio.
      r.unit = readStringAttribute(openDataset(g, "total"), "unit");
      r.primary = {readScalar(g, "primary"), readScalar(g, "primary_error")};
      r.scattered = {readScalar(g, "scattered"), readScalar(g, "scattered_error")};
      r.scatterToPrimary = {readScalar(g, "scatter_to_primary"),
                            readScalar(g, "scatter_to_primary_error")};
      d.regions.push_back(r);
    }
  });
  return d;
}

}  // namespace phantomrun::companion
