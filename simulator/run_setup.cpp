/*
 * Prepares what a run needs apart from the physics. It derives the companion and partial file
 * names, checks that the result's folder accepts a new file, and splits the spectrum's header into
 * lines. It also hashes inputs and parameters into a fingerprint, warns about geometry the tallies
 * cannot score, reports missing input files, chooses the result name and formats the local time.
 * The functions are independent, except that fingerprintOf builds on hashText, which uses the
 * file's own FNV-1a hash and hexadecimal formatter.
 */
#include "run_setup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "common/data_folder.h"
#include "common/file_replace.h"
#include "geometry.h"
#include "history_tallies.h"
#include "study_run.h"

namespace phantomrun {

namespace {

// A name with no slash is in the working folder. "/x" gives "/" rather than an empty name, and
// "a/b/c.dat" gives "a/b".
std::string folderOf(const std::string& fileName) {
  const std::size_t slash = fileName.find_last_of('/');
  if (slash == std::string::npos)
    return ".";
  return slash == 0 ? "/" : fileName.substr(0, slash);
}

// FNV-1a, 64 bits: enough to tell different inputs apart by accident; it is no protection
// against deliberate forgery, which nothing here needs.
constexpr uint64_t FnvOffset = 14695981039346656037u;
constexpr uint64_t FnvPrime = 1099511628211u;

// Each byte is combined with XOR and then multiplied, and the product wraps modulo 2^64. The cast
// to unsigned char keeps bytes above 127 from being sign-extended. The default start lets calls be
// chained.
uint64_t fnv(const std::string& bytes, uint64_t hash = FnvOffset) {
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= FnvPrime;
  }
  return hash;
}

std::string hex(uint64_t value) {
  char text[17];
  // Sixteen zero-padded digits plus the terminator exactly fill the buffer, so every hash has the
  // same width.
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

std::string numberText(double value) {
  char text[64];
  // Nine significant digits write any float back exactly, so equal parameters always give equal
  // fingerprint text.
  std::snprintf(text, sizeof text, "%.9g", value);
  return text;
}

}  // namespace

std::string companionFileName(const std::string& resultName) {
  const std::size_t slash = resultName.find_last_of('/');
  const std::size_t dot = resultName.find_last_of('.');
  // The dot counts only when it follows the last slash with at least one character between them.
  // So "a.b/c" gives "a.b/c.h5" and "dir/.cfg" gives "dir/.cfg.h5".
  const bool hasExtension =
      dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
  // A name already ending in .h5 gets a second ".h5", for example "Result.h5.h5", so the companion
  // never has the result's own name.
  if (!hasExtension || resultName.substr(dot) == ".h5")
    return resultName + ".h5";
  return resultName.substr(0, dot) + ".h5";
}

std::string partialFileName(const std::string& resultName, int32_t part, int32_t parts) {
  return resultName + ".part" + std::to_string(part) + "-" + std::to_string(parts) + ".h5";
}

// Returns the first failure found, with the system's error text. Creating a file needs both write
// and search permission on the folder.
std::optional<std::string> folderProblem(const std::string& fileName) {
  const std::string folder = folderOf(fileName);
  struct stat info {};
  if (stat(folder.c_str(), &info) != 0)
    return "folder '" + folder + "': " + std::strerror(errno);
  if (!S_ISDIR(info.st_mode))
    return "'" + folder + "' is not a folder";
  if (access(folder.c_str(), W_OK | X_OK) != 0)
    return "folder '" + folder + "': " + std::strerror(errno);
  // The permission bits pass for root everywhere; /proc and read-only mounts still refuse.
  return common::CreationProblem(fileName);
}

// Lines beyond the content stay empty, and a trailing carriage return is dropped, so CRLF files
// give the same text. For example, "a\r\nb" gives "a", "b" and seven empty lines.
std::array<std::string, 9> fullHeaderLines(const std::string& content) {
  std::array<std::string, 9> lines;
  std::size_t begin = 0;
  for (std::string& line : lines) {
    if (begin >= content.size())
      break;
    std::size_t end = content.find('\n', begin);
    if (end == std::string::npos)
      end = content.size();
    line = content.substr(begin, end - begin);
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    begin = end + 1;
  }
  return lines;
}

std::string hashText(const std::string& bytes) {
  return hex(fnv(bytes));
}

// The combined hash covers each name=hash pair in the given order, then the parameters, seed,
// chunk size, order tag and version. Any change to an input byte, a parameter or the version
// therefore changes it, and so does reordering the files.
Fingerprint fingerprintOf(const std::vector<std::array<std::string, 2>>& namesAndContents,
                          const RunParameters& p, uint64_t seed, const std::string& version) {
  Fingerprint f;
  std::string all;
  for (const auto& [name, content] : namesAndContents) {
    f.files.push_back({name, hashText(content)});
    all += name + "=" + f.files.back()[1] + ";";
  }
  all += "lead=" + numberText(p.leadThickness) + ";thickness=" + numberText(p.phantomThickness) +
         ";field=" + numberText(p.fieldSize) + ";ffd=" + numberText(p.ffd) +
         ";histories=" + numberText(p.histories) + ";seed=" + std::to_string(seed) +
         ";chunk=" + std::to_string(ChunkHistories) + ";order=interleaved;version=" + version;
  f.combined = hashText(all);
  return f;
}

std::vector<std::string> tallyLimitWarnings(const RunParameters& p) {
  std::vector<std::string> warnings;
  const double field = p.fieldSize;
  const double film = PhantomWidth;
  if (field > film) {
    warnings.push_back("the field (" + numberText(field) + " cm at the film plane) is wider than " +
                       "the 40 cm film: energy reaching the film beyond it is not scored");
  }
  // The beam's width where it enters the slab, FFD - T from the focus.
  const double atSurface = field * (static_cast<double>(p.ffd) - p.phantomThickness) / p.ffd;
  if (atSurface > film) {
    warnings.push_back("the field is " + numberText(atSurface) +
                       " cm wide at the top of the phantom, wider than its 40 cm: photons "
                       "aimed beyond the phantom are drawn again inside it");
  }
  if (p.phantomThickness > 20.0f) {
    warnings.push_back("the phantom (" + numberText(p.phantomThickness) +
                       " cm) is thicker than the 20 cm the slice maps reach: deposits below "
                       "20 cm are not scored");
  }
  return warnings;
}

// Each name is tested with stat relative to the working folder. The first missing file is reported
// in full. The others are grouped by whether a shipped copy exists, and the shipped folder named
// for that group is the first file's.
std::vector<std::string> missingInputLines() {
  std::vector<std::string> missing;
  for (const char* name : InputFiles) {
    struct stat info {};
    if (stat(name, &info) != 0)
      missing.push_back(name);
  }
  if (missing.empty())
    return {};
  const common::WhereToLook first = common::WhereToLookFor(missing.front());
  std::vector<std::string> lines;
  std::string where = "looked for " + missing.front() + " in " + first.LookedIn;
  if (!first.ShippedCopyIn.empty())
    where += "; the shipped copy is in " + first.ShippedCopyIn;
  lines.push_back(where);
  if (missing.size() == 1)
    return lines;
  std::string shipped, notShipped;
  for (std::size_t i = 1; i < missing.size(); ++i) {
    std::string& list =
        common::WhereToLookFor(missing[i]).ShippedCopyIn.empty() ? notShipped : shipped;
    list += (list.empty() ? "" : ", ") + missing[i];
  }
  std::string also = "missing as well in " + first.LookedIn + ": ";
  if (!shipped.empty()) {
    also += shipped;
    if (!first.ShippedCopyIn.empty())
      also += " (shipped copies in " + first.ShippedCopyIn + ")";
  }
  if (!notShipped.empty())
    also += (shipped.empty() ? "" : "; ") + notShipped;
  lines.push_back(also);
  for (const std::string& name : missing) {
    if (name == "B_FLUEN.dat") {
      lines.push_back(
          "B_FLUEN.dat is the spectrum: write it with fluencalc (or the calculator "
          "window) in " +
          first.LookedIn);
    }
  }
  return lines;
}

std::string resultNameOf(const RunParameters& parameters, bool wholeLine, std::string& cutWarning) {
  cutWarning.clear();
  // Only the cut name can differ from the line, so the warning is set only on that path.
  if (wholeLine)
    return parameters.resultFileLine;
  if (parameters.resultFileLine != parameters.resultFileName) {
    cutWarning = "Phantom.dat, line 6: the result file name is cut after 30 characters to '" +
                 parameters.resultFileName +
                 "', as the console run reads it (runs with --seed or --no-wait take the whole "
                 "line, --result any name)";
  }
  return parameters.resultFileName;
}

std::string localTimeText() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  // localtime_r fills this local struct rather than shared static storage.
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return text;
}

}  // namespace phantomrun
