/*
 * Non-template HDF5 helpers. Each attribute, dataset and group is held in a Handle that closes it
 * when its scope ends, and any negative library status becomes an Hdf5Failure naming the item.
 * Readers check that an item exists before opening it, so an absent one reports "is missing".
 * replaceFileWith and readFileWith are the only functions here that own a file: they pass an open
 * file id to a callback and turn its Hdf5Failure into std::runtime_error carrying the path.
 */
#include "common/companion/hdf5_io.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "common/file_replace.h"

namespace phantomrun::hdf5 {

namespace {

// H5T_C_S1 is copied because a predefined type cannot be changed; the copy is set to variable
// length and closed by its Handle when the caller's scope ends.
Handle stringType() {
  Handle type(H5Tcopy(H5T_C_S1), H5Tclose, "string type");
  check(H5Tset_size(type, H5T_VARIABLE), "string type");
  return type;
}

}  // namespace

// HDF5 calls signal failure with a negative status; zero or more passes.
void check(herr_t status, const std::string& what) {
  if (status < 0)
    throw Hdf5Failure(what);
}

// ---- writing ----

Handle createGroup(hid_t parent, const char* name) {
  return Handle(H5Gcreate2(parent, name, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT), H5Gclose,
                std::string("group ") + name);
}

void writeStringAttribute(hid_t object, const char* name, const std::string& value) {
  Handle type = stringType();
  Handle space(H5Screate(H5S_SCALAR), H5Sclose, name);
  Handle attribute(H5Acreate2(object, name, type, space, H5P_DEFAULT, H5P_DEFAULT), H5Aclose,
                   std::string("attribute ") + name);
  // A variable-length string is written from the address of a char pointer, and `value` stays
  // alive until H5Awrite returns because it is a reference.
  const char* text = value.c_str();
  check(H5Awrite(attribute, type, &text), std::string("attribute ") + name);
}

void writeStringList(hid_t parent, const char* name, const std::string* values, std::size_t count) {
  Handle type = stringType();
  const hsize_t n = count;
  Handle space(H5Screate_simple(1, &n, nullptr), H5Sclose, name);
  Handle set(H5Dcreate2(parent, name, type, space, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT), H5Dclose,
             std::string("dataset ") + name);
  // The pointers point into `values`, which the caller keeps alive until H5Dwrite returns; the
  // vector holds one pointer per entry of the dataset.
  std::vector<const char*> texts;
  for (std::size_t i = 0; i < count; ++i)
    texts.push_back(values[i].c_str());
  check(H5Dwrite(set, type, H5S_ALL, H5S_ALL, H5P_DEFAULT, texts.data()),
        std::string("dataset ") + name);
}

void replaceFileWith(const std::string& path, const std::function<void(hid_t file)>& write) {
  const auto error = common::ReplaceFileWith(
      path, [&](const std::string& temporary) -> std::optional<std::string> {
        try {
          // H5F_ACC_EXCL makes creation fail when a file of the temporary's name already exists,
          // instead of truncating it.
          Handle file(H5Fcreate(temporary.c_str(), H5F_ACC_EXCL, H5P_DEFAULT, H5P_DEFAULT),
                      H5Fclose, "the HDF5 library cannot create it");
          write(file);
          // Closing writes what the library still holds.
          check(file.close(), "the HDF5 library cannot complete it");
          return std::nullopt;
        } catch (const Hdf5Failure& failure) {
          // Only an Hdf5Failure becomes the returned message; any other exception thrown by
          // `write` leaves the lambda unchanged.
          return failure.what();
        }
      });
  if (error)
    throw std::runtime_error("companion file '" + path + "': " + *error);
}

void silenceLibrary() {
  H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
}

// ---- reading ----

bool exists(hid_t parent, const char* name) {
  // A negative result (an error) counts as absent, as it does for H5Aexists below.
  return H5Lexists(parent, name, H5P_DEFAULT) > 0;
}

bool attributeExists(hid_t object, const char* name) {
  return H5Aexists(object, name) > 0;
}

Handle openGroup(hid_t parent, const char* name) {
  if (!exists(parent, name))
    throw Hdf5Failure(std::string("group ") + name + " is missing");
  return Handle(H5Gopen2(parent, name, H5P_DEFAULT), H5Gclose, std::string("group ") + name);
}

std::string readStringAttribute(hid_t object, const char* name) {
  if (!attributeExists(object, name))
    throw Hdf5Failure(std::string("attribute ") + name + " is missing");
  Handle attribute(H5Aopen(object, name, H5P_DEFAULT), H5Aclose, name);
  Handle type = stringType();
  char* text = nullptr;
  // With the variable-length type, the library allocates the text. It is released with
  // H5free_memory, and a null pointer reads as an empty string.
  check(H5Aread(attribute, type, &text), std::string("attribute ") + name + " is not a text");
  std::string value = text == nullptr ? "" : text;
  H5free_memory(text);
  return value;
}

Handle openDataset(hid_t parent, const std::string& name) {
  if (!exists(parent, name.c_str()))
    throw Hdf5Failure("dataset " + name + " is missing");
  return Handle(H5Dopen2(parent, name.c_str(), H5P_DEFAULT), H5Dclose, "dataset " + name);
}

std::vector<hsize_t> shapeOf(hid_t set, const std::string& name) {
  Handle space(H5Dget_space(set), H5Sclose, name);
  // A scalar dataset has rank 0 and yields an empty shape, which is the shape readNumbers expects
  // for a single number.
  const int rank = H5Sget_simple_extent_ndims(space);
  if (rank < 0)
    throw Hdf5Failure("dataset " + name + " has no shape");
  std::vector<hsize_t> shape(static_cast<std::size_t>(rank));
  H5Sget_simple_extent_dims(space, shape.data(), nullptr);
  return shape;
}

std::vector<std::string> readStringList(hid_t parent, const std::string& name) {
  Handle set = openDataset(parent, name);
  const std::vector<hsize_t> shape = shapeOf(set, name);
  if (shape.size() != 1)
    throw Hdf5Failure("dataset " + name + " is not a list of texts");
  Handle type = stringType();
  // H5Dread replaces each null pointer with a buffer that the library allocates, and the loop
  // below frees them one by one.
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

void readFileWith(const std::string& path, const std::function<void(hid_t file)>& read) {
  // Silenced first, so that probing a missing or foreign file prints nothing.
  silenceLibrary();
  try {
    // Checked before H5Fis_hdf5 so that the message carries the system's reason, such as "No such
    // file or directory".
    if (access(path.c_str(), R_OK) != 0)
      throw Hdf5Failure(std::strerror(errno));
    // H5Fis_hdf5 gives 0 for another format and a negative value on error; both are refused.
    if (H5Fis_hdf5(path.c_str()) <= 0)
      throw Hdf5Failure("not an HDF5 file");
    Handle file(H5Fopen(path.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT), H5Fclose, "cannot open");
    read(file);
  } catch (const Hdf5Failure& failure) {
    throw std::runtime_error("cannot read '" + path + "': " + failure.what());
  }
}

}  // namespace phantomrun::hdf5
