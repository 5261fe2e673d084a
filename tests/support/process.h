// tests/support/process.h — running code and programs as child processes, with
// scripted standard input and every byte of standard output and error kept.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

struct RunResult {
  std::string out;
  std::string err;
  bool exited = false;  // ended by exit, with `code`
  int code = -1;
  int signal = 0;       // ended by this signal
  bool timedOut = false;
};

struct RunOptions {
  std::string cwd;             // empty: the caller's
  double timeoutSeconds = 30;  // the child is killed after it
  bool closeStdinAfterInput = true;
};

// The built programs, from the environment the test runner sets.
std::string mtforwardPath();
std::string colecolePath();
std::string examplesDir();

// Runs `path` with `args` (argv[1] …), `input` piped to standard input.
RunResult runProgram(const std::string& path, const std::vector<std::string>& args,
                     std::string_view input, const RunOptions& options = {});

// Runs `path` with `args`, standard input read from the file `inputPath`.
// The file's offset is shared with the program, so `inputOffset` tells how
// far it had read when it ended: 0 when it read nothing.
RunResult runProgramOnFile(const std::string& path, const std::vector<std::string>& args,
                           const std::string& inputPath, long long& inputOffset,
                           const RunOptions& options = {});

// Runs `body` in a forked child whose standard handles are pipes; the child
// ends with exit code 0 if `body` returns. `body` may write its findings to
// standard output with childPrint.
RunResult runInChild(std::string_view input, const std::function<void()>& body,
                     const RunOptions& options = {});
void childPrint(std::string_view text);

// Runs `path` on a pseudo-terminal that is both its standard input and
// output (standard error stays a pipe). Each of `typedLines` (with its "\n")
// is typed once the program has gone quiet, as a user waits for the prompt;
// the terminal echoes it. Output post-processing is off, so `out` holds the
// program's own bytes and the echo, in the order they reached the screen.
RunResult runOnTerminal(const std::string& path, const std::vector<std::string>& args,
                        const std::vector<std::string>& typedLines, const RunOptions& options = {});

// A fresh directory, removed with its content when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, std::string_view bytes);
bool fileExists(const std::string& path);

// Checks how a child run ended, all in one: exit status `code`, and every
// byte of its standard output and standard error. A child killed by a signal
// or for taking too long fails as that. Failures name the caller's line (the
// builtins, as clang's std::source_location is missing with this libstdc++).
void expectRun(const RunResult& run, int code, std::string_view out, std::string_view err,
               const char* file = __builtin_FILE(), int line = __builtin_LINE());

// Splits report text at CR LF; fails the calling test if a line ends otherwise.
std::vector<std::string> crlfLines(const std::string& text);

}  // namespace testsupport
