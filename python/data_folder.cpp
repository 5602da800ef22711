/*
 * Finds the folder of the shipped data files. It first looks relative to the shared library the
 * module was loaded from, taking that path from dladdr on one of the library's own functions. That
 * candidate is accepted only when it holds the attenuation table file. Otherwise it falls back to
 * common::ShippedDataFolder. DataFolderOr prefers the caller's folder and raises when neither
 * place has one.
 */
#include "python/data_folder.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

#include "common/data_folder.h"
#include "engine/attenuation_table.h"
#include "python/errors.h"

namespace xray_python {

namespace fs = std::filesystem;

namespace {

// The file of the loaded module itself (the process is the Python interpreter, whose own
// folder says nothing about the installation).
std::optional<fs::path> ModuleFile() {
  Dl_info info{};
  // dladdr on the address of a function in this library names the shared object that contains it;
  // 0 or a null name gives nothing.
  if (dladdr(reinterpret_cast<void*>(&ModuleFile), &info) == 0 || info.dli_fname == nullptr)
    return std::nullopt;
  std::error_code error;
  // canonical resolves symbolic links, so parent_path below is the real install folder.
  const fs::path file = fs::canonical(info.dli_fname, error);
  if (error)
    return std::nullopt;
  return file;
}

}  // namespace

std::optional<std::string> ShippedData() {
  std::error_code error;
  if (const std::optional<fs::path> module = ModuleFile()) {
    // lexically_normal folds the ".." steps of the relative XRAY_MODULE_TO_DATA without touching
    // the disk.
    const fs::path installed = (module->parent_path() / XRAY_MODULE_TO_DATA).lexically_normal();
    if (fs::is_regular_file(installed / engine::kAttenuationTableFile, error))
      return installed.string();
  }
  return common::ShippedDataFolder();
}

std::string DataFolderOr(const std::string& given) {
  if (!given.empty())
    return given;
  if (const std::optional<std::string> shipped = ShippedData())
    return *shipped;
  engine::Failure failure;
  failure.Reason = engine::FailureReason::FileCannotBeOpened;
  failure.File = engine::kAttenuationTableFile;
  failure.LookedIn = "the installed data folder and the source checkout";
  // Raise is noreturn, so the function needs no return after it.
  Raise(failure);
}

}  // namespace xray_python
