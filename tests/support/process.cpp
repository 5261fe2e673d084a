// tests/support/process.cpp — child processes with pipes and pseudo-terminals.
#include "tests/support/process.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace testsupport {

namespace {

// The paths known when the tests were built, for every test that looks them
// up in the environment; a variable already set is left as it is.
const bool builtPathsKnown = [] {
  ::setenv("MTFORWARD", TEST_MTFORWARD, 0);
  ::setenv("COLECOLE", TEST_COLECOLE, 0);
  ::setenv("REPORT_PROBE", TEST_REPORT_PROBE, 0);
  ::setenv("EXAMPLES", TEST_EXAMPLES, 0);
  // The value is a formality: the initialiser exists for its setenv calls, which run as the test
  // program starts. Children inherit the environment, since execv passes it on.
  return true;
}();

std::string fromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) throw std::runtime_error(std::string("environment variable not set: ") + name);
  return value;
}

// fds[0] is the read end, fds[1] the write end. O_CLOEXEC closes both at an exec, while dup2's
// copies on 0, 1 and 2 survive it; otherwise a started program would hold the write end of its own
// input and never see its end.
void makePipe(int fds[2]) {
  if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
}

// Waits for the child and records how it ended.
void reap(pid_t pid, RunResult& result) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
  if (WIFEXITED(status)) {
    result.exited = true;
    result.code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
  }
}

// Feeds `input` to `inFd` and collects `outFd` and `errFd` until both close,
// then reaps `pid`.
RunResult pump(pid_t pid, int inFd, int outFd, int errFd, std::string_view input,
               const RunOptions& options) {
  RunResult result;
  std::size_t written = 0;
  // A blocking write of a large input could wait on a full pipe while the child waits for its own
  // output to be read, and neither would go on.
  if (inFd >= 0) ::fcntl(inFd, F_SETFL, O_NONBLOCK);
  // With nothing to send, the loop below would never reach its own close of inFd, so end of input
  // is given here. With closeStdinAfterInput unset, the pipe stays open and the child's reads
  // wait.
  if (inFd >= 0 && input.empty() && options.closeStdinAfterInput) {
    ::close(inFd);
    inFd = -1;
  }
  auto deadline = std::chrono::steady_clock::now() +
                  std::chrono::milliseconds(static_cast<long>(options.timeoutSeconds * 1000));
  char chunk[65536];
  while (outFd >= 0 || errFd >= 0) {
    pollfd fds[3];
    int count = 0;
    int outIndex = -1, errIndex = -1, inIndex = -1;
    if (outFd >= 0) { outIndex = count; fds[count++] = {outFd, POLLIN, 0}; }
    if (errFd >= 0) { errIndex = count; fds[count++] = {errFd, POLLIN, 0}; }
    // Polled only while bytes remain: a pipe with room is ready at once, and poll would return
    // again and again without waiting.
    if (inFd >= 0 && written < input.size()) { inIndex = count; fds[count++] = {inFd, POLLOUT, 0}; }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) {
      result.timedOut = true;
      ::kill(pid, SIGKILL);
      break;
    }
    int ready = ::poll(fds, static_cast<nfds_t>(count), static_cast<int>(std::min<long long>(left, 1000)));
    if (ready < 0 && errno != EINTR) break;
    auto drain = [&](int index, int& fd, std::string& into) {
      // A hang-up is read like data, since bytes may still lie in the pipe; a read of 0 marks the
      // end.
      if (index < 0 || (fds[index].revents & (POLLIN | POLLHUP | POLLERR)) == 0) return;
      ssize_t got = ::read(fd, chunk, sizeof chunk);
      if (got > 0) {
        into.append(chunk, static_cast<std::size_t>(got));
      } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
        ::close(fd);
        fd = -1;
      }
    };
    drain(outIndex, outFd, result.out);
    drain(errIndex, errFd, result.err);
    if (inIndex >= 0 && (fds[inIndex].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
      ssize_t put = ::write(inFd, input.data() + written, input.size() - written);
      // A write may take only part: if the pipe accepts 65536 of 100000 bytes, the next one starts
      // there with 34464 left.
      if (put > 0) written += static_cast<std::size_t>(put);
      else if (put < 0 && errno != EAGAIN && errno != EINTR) written = input.size();
      if (written == input.size() && options.closeStdinAfterInput) {
        ::close(inFd);
        inFd = -1;
      }
    }
  }
  // Closed before reap: a child that has closed its outputs but still reads its input would
  // otherwise keep waitpid waiting.
  if (inFd >= 0) ::close(inFd);
  if (outFd >= 0) ::close(outFd);
  if (errFd >= 0) ::close(errFd);
  reap(pid, result);
  return result;
}

[[noreturn]] void execProgram(const std::string& path, const std::vector<std::string>& args,
                              const RunOptions& options) {
  // The codes 201 and 202 stand for a failed chdir and a failed execv, and reach the test as the
  // run's exit code. The directory changes first, so a relative path is looked up from
  // options.cwd. _exit leaves the stdio buffers copied from the parent unflushed.
  if (!options.cwd.empty() && ::chdir(options.cwd.c_str()) != 0) ::_exit(201);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  ::execv(path.c_str(), argv.data());
  ::_exit(202);
}

}  // namespace

std::string mtforwardPath() { return fromEnvironment("MTFORWARD"); }
std::string colecolePath() { return fromEnvironment("COLECOLE"); }
std::string examplesDir() { return fromEnvironment("EXAMPLES"); }

RunResult runProgram(const std::string& path, const std::vector<std::string>& args,
                     std::string_view input, const RunOptions& options) {
  int in[2], out[2], err[2];
  makePipe(in);
  makePipe(out);
  makePipe(err);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    execProgram(path, args, options);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  // The parent's copies of the child's ends have to be closed by now: with out[1] open here,
  // out[0] would never report its end and pump would run to its deadline.
  return pump(pid, in[1], out[0], err[0], input, options);
}

RunResult runProgramOnFile(const std::string& path, const std::vector<std::string>& args,
                           const std::string& inputPath, long long& inputOffset, const RunOptions& options) {
  int in = ::open(inputPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) throw std::runtime_error("cannot open " + inputPath);
  int out[2], err[2];
  makePipe(out);
  makePipe(err);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in, 0);
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    execProgram(path, args, options);
  }
  ::close(out[1]);
  ::close(err[1]);
  RunResult result = pump(pid, -1, out[0], err[0], {}, options);
  // After fork and dup2 the child's standard input shares one file offset with in, so this tells
  // how far the child has read. It counts what was taken from the file: a child that reads in
  // blocks may have used less.
  inputOffset = static_cast<long long>(::lseek(in, 0, SEEK_CUR));
  ::close(in);
  return result;
}

RunResult runInChild(std::string_view input, const std::function<void()>& body,
                     const RunOptions& options) {
  int in[2], out[2], err[2];
  makePipe(in);
  makePipe(out);
  makePipe(err);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    // Without an exec the pipes' other ends stay open here too: close them, or
    // the child would never see the end of its input.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) ::close(fd);
    // body works on a copy of the parent's memory: what it changes there, failed test assertions
    // included, is lost to the parent, and its output and its end are what come back. An ordinary
    // return counts as exit code 0.
    body();
    ::_exit(0);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  return pump(pid, in[1], out[0], err[0], input, options);
}

void childPrint(std::string_view text) {
  while (!text.empty()) {
    // Written straight to the descriptor, because _exit would drop text held in a stdio buffer.
    ssize_t put = ::write(1, text.data(), text.size());
    if (put <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(put));
  }
}

RunResult runOnTerminal(const std::string& path, const std::vector<std::string>& args,
                        const std::vector<std::string>& typedLines, const RunOptions& options) {
  int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
    throw std::runtime_error("no pseudo-terminal");
  std::string slaveName = ::ptsname(master);
  int err[2];
  makePipe(err);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::setsid();
    int slave = ::open(slaveName.c_str(), O_RDWR);
    if (slave < 0) ::_exit(203);
    ::ioctl(slave, TIOCSCTTY, 0);
    termios mode;
    ::tcgetattr(slave, &mode);
    mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);  // the program's CR LF reach the test as they are
    ::tcsetattr(slave, TCSANOW, &mode);
    ::dup2(slave, 0);
    ::dup2(slave, 1);
    ::dup2(err[1], 2);
    if (slave > 2) ::close(slave);
    execProgram(path, args, options);
  }
  ::close(err[1]);
  RunResult result;
  std::size_t nextLine = 0;
  int outFd = master, errFd = err[0];
  auto deadline = std::chrono::steady_clock::now() +
                  std::chrono::milliseconds(static_cast<long>(options.timeoutSeconds * 1000));
  char chunk[4096];
  while (outFd >= 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      result.timedOut = true;
      ::kill(pid, SIGKILL);
      break;
    }
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    // A line is typed only once the program has gone quiet, as a user waits for the prompt.
    int ready = ::poll(fds, errFd >= 0 ? 2 : 1, 150);
    if (ready == 0) {
      // 150 ms without output count as waiting for input. Lines are sent as they stand, so each
      // needs its own line end. With the terminal's usual echo, which is left on, typed text
      // appears in result.out too.
      if (nextLine < typedLines.size()) {
        const std::string& line = typedLines[nextLine++];
        if (::write(master, line.data(), line.size()) < 0) {}
      }
      continue;
    }
    if (ready < 0) continue;
    if (errFd >= 0 && (fds[1].revents & (POLLIN | POLLHUP)) != 0) {
      ssize_t got = ::read(errFd, chunk, sizeof chunk);
      if (got > 0) result.err.append(chunk, static_cast<std::size_t>(got));
      else { ::close(errFd); errFd = -1; }
    }
    if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      ssize_t got = ::read(outFd, chunk, sizeof chunk);
      // At the end outFd is only set to -1: it is the same descriptor as master, which is closed
      // once after the loop.
      if (got > 0) result.out.append(chunk, static_cast<std::size_t>(got));
      else outFd = -1;  // EIO: the program has closed the terminal
    }
  }
  ::close(master);
  // The loop ends with the terminal, perhaps before all of standard error was read; the rest is
  // collected here.
  if (errFd >= 0) {
    ssize_t got;
    while ((got = ::read(errFd, chunk, sizeof chunk)) > 0) result.err.append(chunk, static_cast<std::size_t>(got));
    ::close(errFd);
  }
  reap(pid, result);
  return result;
}

TempDir::TempDir() {
  char pattern[] = "/tmp/geocalc-test-XXXXXX";
  const char* made = ::mkdtemp(pattern);
  if (made == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = made;
}

TempDir::~TempDir() {
  // Given an error_code, remove_all reports a failed removal through it rather than by throwing,
  // which a destructor must not do.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

// A missing file gives an empty string, just as an empty one does; fileExists tells the two apart.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

void writeFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool fileExists(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0;
}

void expectRun(const RunResult& run, int code, std::string_view out, std::string_view err, const char* file,
               int line) {
  const testing::ScopedTrace trace(file, line, "the run checked here");
  // The timeout comes first because its SIGKILL normally sets run.signal as well, and the cause
  // would otherwise be hidden.
  if (run.timedOut)
    ADD_FAILURE() << "the child did not end in its time and was killed";
  else if (run.signal != 0)
    ADD_FAILURE() << "the child was killed by signal " << run.signal << " (" << ::strsignal(run.signal) << ")";
  else if (!run.exited)
    ADD_FAILURE() << "the child did not exit";
  else
    EXPECT_EQ(run.code, code) << "exit status";
  EXPECT_EQ(run.out, out) << "standard output";
  EXPECT_EQ(run.err, err) << "standard error";
}

// "A" followed by two CR LF pairs gives two lines, "A" and an empty one; an empty text gives none.
std::vector<std::string> crlfLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      ADD_FAILURE() << "report does not end with CR LF: " << text.substr(start);
      lines.push_back(text.substr(start));
      break;
    }
    std::string line = text.substr(start, end - start);
    // The search stops at the first CR LF pair, so a doubled CR before LF leaves one CR in the
    // line and is caught here.
    if (line.find('\n') != std::string::npos || line.find('\r') != std::string::npos)
      ADD_FAILURE() << "stray line end inside a record: " << line;
    lines.push_back(line);
    start = end + 2;
  }
  return lines;
}

}  // namespace testsupport
