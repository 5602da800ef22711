// The HDF5 calls of the companion files, apart from what the files hold: a handle that closes
// itself, attributes and datasets of numbers and texts written and read back with their checks,
// groups, and the whole file written under a temporary name or opened for reading. Failures are
// Hdf5Failure with a message naming the item; the file's name is added by the caller.
#pragma once

#include <hdf5.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace phantomrun::hdf5 {

struct Hdf5Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// An HDF5 identifier closed by its own close function at the end of its scope.
class Handle {
 public:
  Handle(hid_t id, herr_t (*close)(hid_t), const std::string& what) : id_(id), close_(close) {
    if (id_ < 0)
      throw Hdf5Failure(what);
  }
  Handle(Handle&& other) noexcept : id_(other.id_), close_(other.close_) { other.id_ = -1; }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  Handle& operator=(Handle&&) = delete;
  ~Handle() {
    if (id_ >= 0)
      close_(id_);
  }
  operator hid_t() const { return id_; }
  // Closes now and reports the outcome: closing a file writes what the library still holds.
  herr_t close() {
    const herr_t status = close_(id_);
    id_ = -1;
    return status;
  }

 private:
  hid_t id_;
  herr_t (*close_)(hid_t);
};

void check(herr_t status, const std::string& what);

template <class T>
hid_t nativeType() {
  if constexpr (std::is_same_v<T, double>)
    return H5T_NATIVE_DOUBLE;
  else if constexpr (std::is_same_v<T, int32_t>)
    return H5T_NATIVE_INT32;
  else
    return H5T_NATIVE_UINT64;
}

// ---- writing ----

Handle createGroup(hid_t parent, const char* name);
void writeStringAttribute(hid_t object, const char* name, const std::string& value);

template <class T>
void writeNumberAttribute(hid_t object, const char* name, T value) {
  Handle space(H5Screate(H5S_SCALAR), H5Sclose, name);
  Handle attribute(H5Acreate2(object, name, nativeType<T>(), space, H5P_DEFAULT, H5P_DEFAULT),
                   H5Aclose, std::string("attribute ") + name);
  check(H5Awrite(attribute, nativeType<T>(), &value), std::string("attribute ") + name);
}

// A dataset of `shape` (empty: a single number) holding `data` row by row.
template <class T>
Handle writeDataset(hid_t parent, const char* name, const std::vector<hsize_t>& shape,
                    const T* data) {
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

void writeStringList(hid_t parent, const char* name, const std::string* values, std::size_t count);

// Writes through `write` under a temporary name in the same folder and renames the result over
// `path` (common's replace-by-rename); throws std::runtime_error naming the file on failure.
void replaceFileWith(const std::string& path, const std::function<void(hid_t file)>& write);

// ---- reading ----

bool exists(hid_t parent, const char* name);
bool attributeExists(hid_t object, const char* name);
Handle openGroup(hid_t parent, const char* name);
std::string readStringAttribute(hid_t object, const char* name);

template <class T>
T readNumberAttribute(hid_t object, const char* name) {
  if (!attributeExists(object, name))
    throw Hdf5Failure(std::string("attribute ") + name + " is missing");
  Handle attribute(H5Aopen(object, name, H5P_DEFAULT), H5Aclose, name);
  Handle space(H5Aget_space(attribute), H5Sclose, name);
  if (H5Sget_simple_extent_npoints(space) != 1)
    throw Hdf5Failure(std::string("attribute ") + name + " is not a single number");
  T value{};
  check(H5Aread(attribute, nativeType<T>(), &value),
        std::string("attribute ") + name + " is not a number");
  return value;
}

Handle openDataset(hid_t parent, const std::string& name);
std::vector<hsize_t> shapeOf(hid_t set, const std::string& name);

// The numbers of a dataset that must have the shape `expected`.
template <class T>
std::vector<T> readNumbers(hid_t parent, const std::string& name,
                           const std::vector<hsize_t>& expected) {
  Handle set = openDataset(parent, name);
  const std::vector<hsize_t> shape = shapeOf(set, name);
  if (shape != expected)
    throw Hdf5Failure("dataset " + name + " has an unexpected shape");
  std::size_t count = 1;
  for (hsize_t n : shape)
    count *= n;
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
  if (shape.size() != 1)
    throw Hdf5Failure("dataset " + name + " is not a list");
  return readNumbers<T>(parent, name, shape);
}

std::vector<std::string> readStringList(hid_t parent, const std::string& name);

// Opens the file for reading and hands it to `read`; a failure becomes std::runtime_error
// "cannot read 'path': what".
void readFileWith(const std::string& path, const std::function<void(hid_t file)>& read);

// The library's own printing of its error stack would write to standard error behind the
// program's messages.
void silenceLibrary();

}  // namespace phantomrun::hdf5
