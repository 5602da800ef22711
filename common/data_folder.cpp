/*
 * Finds the folder of the shipped data files and reports where a missing input file was looked
 * for. ShippedDataFolder first tries the folder reached from the running program's own path, then
 * the checkout folder, and takes the first that holds the marker file. WhereToLookFor builds on
 * it, naming the shipped folder only when it holds a file of the same name.
 */
#include "common/data_folder.h"

#include <filesystem>
#include <system_error>

namespace common {

namespace fs = std::filesystem;

namespace {

// The file every program needs first: a folder that holds it holds the shipped set.
constexpr const char* kMarkerFile = "Mus-KV.dat";

// The error_code overload makes an unreadable path count as absent instead of throwing.
bool HoldsDataSet(const fs::path& folder) {
  std::error_code error;
  return fs::is_regular_file(folder / kMarkerFile, error);
}

}  // namespace

std::optional<std::string> ShippedDataFolder() {
  std::error_code error;
  // Linux names the running program's file here.
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (!error) {
    const fs::path installed = (program.parent_path() / XRAY_BIN_TO_DATA).lexically_normal();
    if (HoldsDataSet(installed))
      return installed.string();
  }
  if (HoldsDataSet(XRAY_CHECKOUT_DATA))
    return std::string(XRAY_CHECKOUT_DATA);
  return std::nullopt;
}

WhereToLook WhereToLookFor(const std::string& fileName) {
  WhereToLook where;
  std::error_code error;
  const fs::path file(fileName);
  // "sub/Water.xfs" looked for from /tmp/x gives /tmp/x/sub; if absolute fails, the relative
  // parent "sub" is kept.
  fs::path folder = fs::absolute(file, error).parent_path();
  if (error)
    folder = file.parent_path();
  where.LookedIn = folder.lexically_normal().string();
  if (const std::optional<std::string> shipped = ShippedDataFolder()) {
    // Only the file name is matched, so "sub/Water.xfs" finds Water.xfs in the shipped folder.
    if (fs::is_regular_file(fs::path(*shipped) / file.filename(), error))
      where.ShippedCopyIn = *shipped;
  }
  return where;
}

}  // namespace common
