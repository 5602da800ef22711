// Running a real program of the tool set as a child process for the injected-fault tests: in a
// given directory, with given standard input (or none at all), optionally under a file-size
// limit, with its standard output readable while it runs and its exit status and peak resident
// memory at the end. POSIX only; header-only so that every test executable can use it.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace xray::testing {

struct ChildOptions {
  std::string program;                 // path of the executable
  std::vector<std::string> arguments;  // after the program name
  std::string directory;               // working directory of the child
  std::string input;                   // standard input, written before the child reads it
  bool closedInput = false;            // start the child with standard input closed instead
  long fileSizeLimit = -1;             // RLIMIT_FSIZE in bytes, or -1 for none
};

struct Child {
  pid_t pid = -1;
  int output = -1;        // read end of the child's standard output
  std::string errorFile;  // the child's standard error goes here
};

struct ChildResult {
  bool exited = false;    // ended by exit (status valid) rather than by a signal
  int status = -1;        // exit status
  int signal = 0;         // terminating signal
  std::string output;     // what the child wrote to standard output (the rest, if read before)
  std::string error;      // what the child wrote to standard error
  long peakMemoryKb = 0;  // peak resident memory (ru_maxrss)
};

// Starts the child. `beforeStart` runs in the parent once the child's pid is known and before
// the child execs, so that the parent can prepare files whose names contain the pid. A
// file-size limit makes writes beyond it fail with EFBIG instead of killing the child (SIGXFSZ
// is ignored).
template <typename BeforeStart>
Child spawnChild(const ChildOptions& options, BeforeStart beforeStart) {
  int out[2], in[2], go[2];
  if (pipe(out) != 0 || pipe(in) != 0 || pipe(go) != 0)
    std::abort();
  char errorName[] = "/tmp/child-stderr-XXXXXX";
  const int errorFd = mkstemp(errorName);
  const pid_t pid = fork();
  if (pid == 0) {
    close(out[0]);
    close(in[1]);
    close(go[1]);
    char ready;
    if (read(go[0], &ready, 1) != 1)
      _exit(126);
    close(go[0]);
    if (chdir(options.directory.c_str()) != 0)
      _exit(126);
    if (options.fileSizeLimit >= 0) {
      const rlimit limit{static_cast<rlim_t>(options.fileSizeLimit),
                         static_cast<rlim_t>(options.fileSizeLimit)};
      signal(SIGXFSZ, SIG_IGN);
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    dup2(out[1], STDOUT_FILENO);
    dup2(errorFd, STDERR_FILENO);
    if (options.closedInput)
      close(STDIN_FILENO);
    else
      dup2(in[0], STDIN_FILENO);
    close(out[1]);
    close(in[0]);
    close(errorFd);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(options.program.c_str()));
    for (const std::string& a : options.arguments)
      argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(options.program.c_str(), argv.data());
    _exit(127);
  }
  close(out[1]);
  close(in[0]);
  close(go[0]);
  close(errorFd);
  beforeStart(pid);
  // The input is small (a few lines): it fits the pipe's buffer, so writing it all before the
  // child reads cannot block.
  if (!options.input.empty() && write(in[1], options.input.data(), options.input.size()) !=
                                    static_cast<ssize_t>(options.input.size())) {
    std::abort();
  }
  close(in[1]);
  if (write(go[1], "g", 1) != 1)
    std::abort();
  close(go[1]);
  return {pid, out[0], errorName};
}

inline Child spawnChild(const ChildOptions& options) {
  return spawnChild(options, [](pid_t) {});
}

// Reads the child's standard output up to a line that starts with `prefix`; false when the
// output ends first. The lines read are appended to `seen`.
inline bool readUntilLine(const Child& child, const std::string& prefix, std::string& seen) {
  std::string line;
  char c;
  while (read(child.output, &c, 1) == 1) {
    seen += c;
    if (c != '\n') {
      line += c;
      continue;
    }
    if (line.rfind(prefix, 0) == 0)
      return true;
    line.clear();
  }
  return false;
}

// Reads the rest of the output, waits for the child and collects its results.
inline ChildResult finishChild(Child& child) {
  ChildResult result;
  char buffer[4096];
  ssize_t n;
  while ((n = read(child.output, buffer, sizeof buffer)) > 0)
    result.output.append(buffer, static_cast<std::size_t>(n));
  close(child.output);
  int status = 0;
  rusage usage{};
  while (wait4(child.pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  result.exited = WIFEXITED(status);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  result.peakMemoryKb = usage.ru_maxrss;
  std::ifstream error(child.errorFile, std::ios::binary);
  std::ostringstream text;
  text << error.rdbuf();
  result.error = text.str();
  unlink(child.errorFile.c_str());
  return result;
}

inline ChildResult runChild(const ChildOptions& options) {
  Child child = spawnChild(options);
  return finishChild(child);
}

}  // namespace xray::testing
