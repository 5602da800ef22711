/*
 * Saves and restores a run's progress as a text file: a fixed first line, one "key value" line per
 * field with control bytes and '%' written as %XX, a "sums" line giving a word count followed by
 * that many little-endian 64-bit words, and a last line holding an FNV-1a hash of everything
 * before it. checkpointBytes builds these bytes, and parseCheckpoint checks the first line, the
 * hash and the byte count before reading values through Fields, which names the file and key in
 * every error. The handler installed for SIGINT and SIGTERM records the first signal for
 * interruptSignal, and a second signal ends the process, removing the temporary file if a write is
 * under way.
 */
#include "checkpoint.h"

#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "common/file_replace.h"

namespace phantomrun {

namespace {

// parseCheckpoint requires this text and a line feed at the very start of the file.
constexpr const char* FirstLine = "phantomrun checkpoint 1";

// 64-bit FNV-1a: each byte is XORed in, then the hash is multiplied by the FNV prime, wrapping
// modulo 2^64.
uint64_t fnv1a(const char* data, std::size_t size) {
  uint64_t h = 1469598103934665603ull;
  for (std::size_t i = 0; i < size; ++i) {
    h ^= static_cast<unsigned char>(data[i]);
    h *= 1099511628211ull;
  }
  return h;
}

// Keeps each value on its own line: a line feed becomes %0A and a '%' becomes %25, so a literal
// '%' in the output always starts an escape. Spaces stay as they are, because a line is split at
// its first space only.
std::string escaped(const std::string& text) {
  std::string out;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7f || c == '%') {
      char code[4];
      std::snprintf(code, sizeof code, "%%%02X", c);
      out += code;
    } else {
      out += ch;
    }
  }
  return out;
}

// Rejects a '%' without two hex digits after it, such as a trailing "%4". Lower-case digits are
// accepted as well.
std::optional<std::string> unescaped(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i + 1])) ||
        !std::isxdigit(static_cast<unsigned char>(text[i + 2])))
      return std::nullopt;
    const unsigned value = static_cast<unsigned>(std::stoul(text.substr(i + 1, 2), nullptr, 16));
    out += static_cast<char>(value);
    i += 2;
  }
  return out;
}

// Seventeen significant digits are enough for strtod to read back the same double.
std::string realText(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

// The value of every key, read line by line.
class Fields {
 public:
  Fields(std::map<std::string, std::string> byKey, std::string name)
      : values(std::move(byKey)), fileName(std::move(name)) {}

  [[noreturn]] void fail(const std::string& key, const std::string& problem) const {
    throw std::runtime_error(fileName + ": '" + key + "' " + problem);
  }
  std::string text(const std::string& key) const {
    const auto it = values.find(key);
    if (it == values.end())
      fail(key, "is missing");
    const auto value = unescaped(it->second);
    if (!value)
      fail(key, "holds a malformed %XX escape");
    return *value;
  }
  // Only plain digits pass, so signs and spaces that stoull would accept are refused. Twenty
  // digits is the length of the largest uint64_t, and stoull's out_of_range catches 20-digit
  // values above it.
  uint64_t count(const std::string& key) const {
    const std::string v = text(key);
    if (v.empty() || v.find_first_not_of("0123456789") != std::string::npos || v.size() > 20)
      fail(key, "is not a whole number: '" + v + "'");
    try {
      return std::stoull(v);
    } catch (const std::out_of_range&) {
      fail(key, "is too large: '" + v + "'");
    }
  }
  // The cap keeps the value within int32_t.
  int32_t small(const std::string& key) const {
    const uint64_t v = count(key);
    if (v > 1000000000u)
      fail(key, "is too large: " + std::to_string(v));
    return static_cast<int32_t>(v);
  }
  // strtod must consume the whole text, so "1.5x" and an empty value both fail.
  double real(const std::string& key) const {
    const std::string v = text(key);
    char* end = nullptr;
    const double d = std::strtod(v.c_str(), &end);
    if (v.empty() || *end != '\0')
      fail(key, "is not a number: '" + v + "'");
    return d;
  }

 private:
  std::map<std::string, std::string> values;
  std::string fileName;
};

// The temporary file being written, for the handler of a second interrupt to remove.
char writingPath[4096];
// Read by the run's thread, set by the handler: a lock-free atomic is safe for both.
std::atomic<int> stopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

// The first signal is only stored, so the run can stop at a point of its choosing. Any signal
// after that removes the temporary file being written and exits at once with 128 plus the signal
// number, for example 130 for SIGINT.
extern "C" void onInterrupt(int signal) {
  if (stopSignal.load() != 0) {
    if (writingPath[0] != '\0')
      unlink(writingPath);
    _exit(128 + signal);
  }
  stopSignal.store(signal);
}

}  // namespace

std::string checkpointFileName(const std::string& outputName) {
  return outputName + ".checkpoint";
}

// Values are found by key when read, so their order here is free, but "sums" must come last
// because parsing stops at it. Input pairs are numbered from 0 and their number is written first.
std::string checkpointBytes(const Checkpoint& c) {
  std::ostringstream out;
  out << FirstLine << '\n';
  const auto line = [&](const char* key, const std::string& value) {
    out << key << ' ' << escaped(value) << '\n';
  };
  line("folder", c.folder);
  line("seed", std::to_string(c.seed));
  line("histories", c.histories);
  line("result", c.result);
  line("part", std::to_string(c.partK));
  line("parts", std::to_string(c.partN));
  line("target", c.target);
  line("checkpoint_seconds", realText(c.checkpointSeconds));
  line("fingerprint", c.fingerprint);
  line("inputs", std::to_string(c.inputHashes.size()));
  for (std::size_t i = 0; i < c.inputHashes.size(); ++i) {
    line(("input" + std::to_string(i)).c_str(), c.inputHashes[i][0]);
    line(("hash" + std::to_string(i)).c_str(), c.inputHashes[i][1]);
  }
  line("total_chunks", std::to_string(c.totalChunks));
  line("first_chunk", std::to_string(c.firstChunk));
  line("end_chunk", std::to_string(c.endChunk));
  line("next_chunk", std::to_string(c.nextChunk));
  line("histories_done", std::to_string(c.sums.histories));
  line("start_time", c.startTime);
  line("cpu_seconds", realText(c.cpuSeconds));
  line("wall_seconds", realText(c.wallSeconds));
  // Word i is stored from byte at + 8*i, least significant byte first. For example, 0x0102 is
  // written as 02 01 followed by six zero bytes.
  const std::vector<uint64_t> words = toWords(c.sums);
  out << "sums " << words.size() << '\n';
  std::string bytes = out.str();
  const std::size_t at = bytes.size();
  bytes.resize(at + 8 * words.size());
  for (std::size_t i = 0; i < words.size(); ++i) {
    for (int b = 0; b < 8; ++b)
      bytes[at + 8 * i + static_cast<std::size_t>(b)] = static_cast<char>(words[i] >> (8 * b));
  }
  // "check " plus 16 hex digits plus a line feed makes the 23 bytes that parseCheckpoint's
  // CheckSize expects. The hash covers every byte before this line, including the binary words.
  char check[40];
  std::snprintf(check, sizeof check, "check %016llx\n",
                static_cast<unsigned long long>(fnv1a(bytes.data(), bytes.size())));
  return bytes + check;
}

Checkpoint parseCheckpoint(const std::string& bytes, const std::string& fileName) {
  const auto bad = [&](const std::string& problem) {
    return std::runtime_error(fileName + ": " + problem);
  };
  if (bytes.compare(0, std::strlen(FirstLine) + 1, std::string(FirstLine) + "\n") != 0)
    throw bad("not a checkpoint of phantomrun (the first line is not '" + std::string(FirstLine) +
              "')");
  // The check line: the last 23 bytes, "check " and 16 hexadecimal digits and a line feed.
  constexpr std::size_t CheckSize = 23;
  // These checks come before the hash and the sums are located from the end, so a file cut short
  // is rejected before any field is read.
  if (bytes.size() < CheckSize || bytes.compare(bytes.size() - CheckSize, 6, "check ") != 0 ||
      bytes.back() != '\n')
    throw bad("the file is cut short (its last line is not the check line)");
  unsigned long long stored = 0;
  // Any changed byte before the check line makes the recomputed hash differ from the stored one.
  if (std::sscanf(bytes.c_str() + bytes.size() - CheckSize + 6, "%16llx", &stored) != 1 ||
      stored != fnv1a(bytes.data(), bytes.size() - CheckSize))
    throw bad("the file is damaged (its check value does not match its contents)");

  std::map<std::string, std::string> values;
  std::size_t pos = std::strlen(FirstLine) + 1;
  uint64_t wordCount = 0;
  // Reading stops at the "sums" line, so the binary words after it are never split into lines. A
  // repeated key keeps its last value, and a line without a space is an error.
  for (;;) {
    const std::size_t end = bytes.find('\n', pos);
    if (end == std::string::npos)
      throw bad("the 'sums' line is missing");
    const std::string line = bytes.substr(pos, end - pos);
    pos = end + 1;
    const std::size_t space = line.find(' ');
    if (space == std::string::npos)
      throw bad("malformed line '" + line + "'");
    const std::string key = line.substr(0, space);
    if (key == "sums") {
      const std::string n = line.substr(space + 1);
      // Limiting the count to 12 digits keeps 8 * wordCount from overflowing.
      if (n.empty() || n.size() > 12 || n.find_first_not_of("0123456789") != std::string::npos)
        throw bad("malformed 'sums' line");
      wordCount = std::stoull(n);
      break;
    }
    values[key] = line.substr(space + 1);
  }
  // Exactly 8 bytes per word must remain between the "sums" line and the check line.
  if (bytes.size() - CheckSize - pos != 8 * wordCount)
    throw bad("the sums hold " + std::to_string(bytes.size() - CheckSize - pos) +
              " bytes instead of " + std::to_string(8 * wordCount));

  const Fields f(std::move(values), fileName);
  Checkpoint c;
  c.folder = f.text("folder");
  c.seed = f.count("seed");
  c.histories = f.text("histories");
  c.result = f.text("result");
  c.partK = f.small("part");
  c.partN = f.small("parts");
  c.target = f.text("target");
  c.checkpointSeconds = f.real("checkpoint_seconds");
  c.fingerprint = f.text("fingerprint");
  const int32_t inputs = f.small("inputs");
  for (int32_t i = 0; i < inputs; ++i) {
    c.inputHashes.push_back(
        {f.text("input" + std::to_string(i)), f.text("hash" + std::to_string(i))});
  }
  c.totalChunks = f.count("total_chunks");
  c.firstChunk = f.count("first_chunk");
  c.endChunk = f.count("end_chunk");
  c.nextChunk = f.count("next_chunk");
  // Chunks must satisfy first <= next <= end <= total, so a resumed run starts inside its own
  // range.
  if (!(c.firstChunk <= c.nextChunk && c.nextChunk <= c.endChunk && c.endChunk <= c.totalChunks))
    throw bad("the chunks first " + std::to_string(c.firstChunk) + ", next " +
              std::to_string(c.nextChunk) + " and end " + std::to_string(c.endChunk) + " of " +
              std::to_string(c.totalChunks) + " are not in order");
  c.startTime = f.text("start_time");
  c.cpuSeconds = f.real("cpu_seconds");
  c.wallSeconds = f.real("wall_seconds");
  std::vector<uint64_t> words(wordCount);
  for (std::size_t i = 0; i < words.size(); ++i) {
    uint64_t w = 0;
    // Rebuilds each word from its eight bytes, reading the highest address first, the reverse of
    // the writer's order.
    for (int b = 7; b >= 0; --b)
      w = (w << 8) | static_cast<unsigned char>(bytes[pos + 8 * i + static_cast<std::size_t>(b)]);
    words[i] = w;
  }
  // If fromWords returns false, the file is rejected.
  if (!fromWords(words, f.count("histories_done"), c.sums))
    throw bad("the sums hold " + std::to_string(wordCount) + " words, not those of this program");
  return c;
}

std::optional<std::string> writeCheckpoint(const std::string& path, const Checkpoint& c) {
  const std::string bytes = checkpointBytes(c);
  const std::string temporary = common::TemporaryPathFor(path);
  // A second interrupt during the write removes the temporary file before it ends the process.
  if (temporary.size() < sizeof writingPath)
    std::memcpy(writingPath, temporary.c_str(), temporary.size() + 1);
  // writingPath holds the temporary name only while the replacement runs. A name too long for the
  // buffer is not recorded, so the handler then removes nothing.
  auto problem = common::ReplaceFileContents(path, bytes);
  writingPath[0] = '\0';
  return problem;
}

Checkpoint readCheckpoint(const std::string& path) {
  // Binary mode passes the words through unchanged.
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw std::runtime_error("cannot open checkpoint '" + path + "': " + std::strerror(errno));
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad())
    throw std::runtime_error("cannot read checkpoint '" + path + "'");
  return parseCheckpoint(bytes.str(), path);
}

void installInterruptHandlers() {
  struct sigaction action {};
  action.sa_handler = onInterrupt;
  sigemptyset(&action.sa_mask);
  // SA_RESTART resumes system calls that the signal interrupts instead of failing them with EINTR.
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

// Zero until the first SIGINT or SIGTERM, and that signal's number afterwards.
int interruptSignal() {
  return stopSignal.load();
}

}  // namespace phantomrun
