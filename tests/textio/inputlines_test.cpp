// tests/textio/inputlines_test.cpp — what a run leaves of its standard input:
// statements run in a child whose standard input is a file or a pipe; after
// the child has ended, what is left of that input is read by the test, as the
// next program would read it.
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/error_reports.h"
#include "tests/support/process.h"
#include "textio/inputlines.h"
#include "textio/listread.h"
#include "textio/run.h"
#include "textio/units.h"

namespace {

using testsupport::TempDir;

constexpr std::int32_t INT_BEFORE = -7;
constexpr double HANG_GUARD_SECONDS = 60;

std::string printed(std::int32_t value) { return std::to_string(value); }
std::string printed(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
  return text;
}

void print(const std::string& text) {
  for (std::size_t done = 0; done < text.size();) {
    ssize_t put = ::write(1, text.data() + done, text.size() - done);
    if (put <= 0) return;
    done += static_cast<std::size_t>(put);
  }
}

// Statements separated by '|', each printing its values and ";" once it is
// done: i one integer, ii two, r one real, n the file-name answer, R0 no
// items, f a division by zero (the floating-point fault's end of the run),
// k a kill from outside (no end of the run at all).
[[noreturn]] void runStatements(std::string_view statements) {
  textio::startUp(0, nullptr);
  for (;;) {
    const std::size_t bar = statements.find('|');
    const std::string_view s = statements.substr(0, bar);
    std::string values;
    if (s == "i" || s == "ii") {
      std::int32_t a = INT_BEFORE, b = INT_BEFORE;
      if (s == "i") textio::listRead({&a}); else textio::listRead({&a, &b});
      values = s == "i" ? printed(a) : printed(a) + " " + printed(b);
    } else if (s == "r") {
      float r = -7.5f;
      textio::listRead({&r});
      values = printed(r);
    } else if (s == "n") {
      char name[81];
      std::size_t length = textio::readNameLine(textio::consoleInput(), name, sizeof name, "NAME");
      values = "[" + std::string(name, length) + "]";
    } else if (s == "R0") {
      textio::listRead({});
    } else if (s == "f") {
      volatile long double zero = 0;
      volatile long double quotient = 1.0L / zero;
      quotient = quotient + 1;
    } else if (s == "k") {
      ::raise(SIGKILL);
    }
    print(values + ";");
    if (bar == std::string_view::npos) break;
    statements.remove_prefix(bar + 1);
  }
  textio::endRun();
}

enum class Source { file, pipe, pipeStillOpen };

const char* nameOf(Source source) {
  switch (source) {
    case Source::file: return "a file";
    case Source::pipe: return "a pipe whose writer has gone";
    case Source::pipeStillOpen: return "a pipe whose writer stays";
  }
  return "";
}

struct Ended {
  bool exited = false;
  int code = -1;
  int signal = 0;
  bool timedOut = false;
  std::string out, err;
  std::string left;  // what the next reader of the input gets
};

void writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
}

std::string readToEnd(int fd) {
  std::string bytes;
  char chunk[65536];
  for (ssize_t got; (got = ::read(fd, chunk, sizeof chunk)) > 0;) bytes.append(chunk, static_cast<std::size_t>(got));
  return bytes;
}

// A writer process puts `input` into the pipe `fds` and keeps it open until
// `release` is closed, as a writer that has more to say might; `eachTaken`
// writes each byte only once the one before has been taken.
pid_t startWriter(const int (&fds)[2], const int (&release)[2], const std::string& input, bool eachTaken = false) {
  pid_t writer = ::fork();
  if (writer == 0) {
    ::close(fds[0]);
    ::close(release[1]);
    if (!eachTaken) writeAll(fds[1], input);
    for (std::size_t i = 0; eachTaken && i < input.size(); ++i) {
      writeAll(fds[1], input.substr(i, 1));
      for (int waiting = 1; waiting > 0;) {
        if (::ioctl(fds[1], FIONREAD, &waiting) != 0) ::_exit(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    char ignored;
    while (::read(release[0], &ignored, 1) > 0) {}
    ::_exit(0);
  }
  return writer;
}

// A child that runs `statements` on standard input `in`, its output going to
// the files named (by default nowhere).
pid_t startReader(int in, std::string_view statements, const char* outPath = "/dev/null",
                  const char* errPath = "/dev/null") {
  pid_t reader = ::fork();
  if (reader == 0) {
    int out = ::open(outPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = ::open(errPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    for (int fd = 3; fd < 1024; ++fd) ::close(fd);
    runStatements(statements);
  }
  return reader;
}

// Waits for `pid`, killing it past the guard time; its wait status.
int waitGuarded(pid_t pid, bool& timedOut) {
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(HANG_GUARD_SECONDS);
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      timedOut = true;
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return status;
}

Ended runOn(Source source, const std::string& input, std::string_view statements) {
  TempDir dir;
  int in = -1, release[2] = {-1, -1};
  pid_t writer = -1;
  if (source == Source::file) {
    testsupport::writeFile(dir.file("input"), input);
    in = ::open(dir.file("input").c_str(), O_RDONLY | O_CLOEXEC);
  } else {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0 || ::pipe2(release, O_CLOEXEC) != 0) return {};
    writer = startWriter(fds, release, input);
    ::close(fds[1]);
    ::close(release[0]);
    in = fds[0];
    // The writer goes once it has written everything, or stays to the end.
    if (source == Source::pipe) {
      ::close(release[1]);
      release[1] = -1;
    }
  }
  const std::string outPath = dir.file("out"), errPath = dir.file("err");
  pid_t reader = startReader(in, statements, outPath.c_str(), errPath.c_str());
  Ended ended;
  const int status = waitGuarded(reader, ended.timedOut);
  if (release[1] >= 0) ::close(release[1]);
  ended.left = readToEnd(in);
  ::close(in);
  if (writer > 0) ::waitpid(writer, nullptr, 0);
  ended.exited = WIFEXITED(status);
  ended.code = ended.exited ? WEXITSTATUS(status) : -1;
  ended.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  ended.out = testsupport::readFile(outPath);
  ended.err = testsupport::readFile(errPath);
  return ended;
}

std::string repeated(char c, std::size_t count) { return std::string(count, c); }

using textio::Error;
constexpr std::optional<Error> NO_ERROR;

struct LeftCase {
  std::string input;
  std::string_view statements;
  std::string values;       // printed after each statement that finished
  int code;                 // exit status, -1 for the kill
  std::optional<textio::Error> error;  // the error reported, if any
  std::string left;         // just after the last line used
  bool needsEnd;            // the run must see the input's end: no writer may stay
  std::string_view rule;
  bool pipesOnly = false;   // a file is set back only at an end of the run
};

std::vector<LeftCase> leftCases() {
  const std::string LONG_LINE_OF_NAME = repeated('a', 300);
  return {
      // Normal ends.
      {"3\n4\n", "i", "3;", 0, NO_ERROR, "4\n", false, "a value that ends its line"},
      {"3 9 9\n4\n", "i", "3;", 0, NO_ERROR, "4\n", false, "the rest of the value's line is used"},
      {"1\n2\n3\n", "ii", "1 2;", 0, NO_ERROR, "3\n", false, "values on two lines"},
      {"\n \t\n\r\n5\nX\n", "i", "5;", 0, NO_ERROR, "X\n", false, "blank lines before the value are used"},
      {"1/ 2\nX\n", "ii", "1 -7;", 0, NO_ERROR, "X\n", false, "a slash ends the list; its line is used"},
      {"ignored\nX\n", "R0", ";", 0, NO_ERROR, "X\n", false, "a statement with no items uses one line"},
      {"3\nname.txt\nX\n", "i|n", "3;[name.txt];", 0, NO_ERROR, "X\n", false, "the file-name answer is one line"},
      {"3\n" + LONG_LINE_OF_NAME + "\nX\n", "i|n", "3;[" + repeated('a', 81) + "];", 0, NO_ERROR, "X\n", false,
       "a long answer's rest is used with it"},
      {"2\n5\x1A\r\nX\n", "i|R0", "2;;", 0, NO_ERROR, "X\n", false, "a line ending in Ctrl-Z CR LF is used"},
      {"2\n\x1Axyz\nX\n", "i|R0", "2;;", 0, NO_ERROR, "\x1Axyz\nX\n", false, "a line that begins with Ctrl-Z stays"},
      {"7", "i", "7;", 0, NO_ERROR, "", true, "a last line without LF"},
      {"3\x1A", "i", "3;", 0, NO_ERROR, "\x1A", true, "Ctrl-Z after the last line stays"},
      {std::string("3\n\0\0", 4), "i|R0", "3;;", 0, NO_ERROR, std::string("\0\0", 2), true, "NUL bytes at the end stay"},
      // Input errors: the line in hand is used to its LF.
      {"1 x 2\nX\n", "ii", "", 1, Error::invalidInteger, "X\n", false, "an invalid value in the middle of a line"},
      {"2*3*4" + repeated(' ', 300) + "\nX\n", "i", "", 1, Error::twoRepeatCounts, "X\n", false,
       "an error in the first part of a long line: read on to its LF"},
      {"2*3*" + repeated('x', 100000) + "\nX\n", "i", "", 1, Error::twoRepeatCounts, "X\n", false,
       "read on past the bytes read ahead"},
      {"1\n", "i|i", "1;", 1, Error::endOfFile, "", true, "the end of the input"},
      {"1\n\x1Axyz\nX\n", "i|i", "1;", 1, Error::endOfFile, "\x1Axyz\nX\n", false, "a line that begins with Ctrl-Z ends the input and stays"},
      {"1\n5\x1A\r\nX\n", "i|i", "1;", 1, Error::endOfFile, "X\n", false, "Ctrl-Z CR LF ends the input and is used"},
      // The floating-point fault's end, between statements.
      {"3 4\nX\n", "i|f", "3;", 131, NO_ERROR, "X\n", false, "a division by zero after a statement"},
      // A kill from outside ends no run: a pipe's lines are taken as each
      // statement ends, while a file stays where its read-ahead left it.
      {"3\nX\n", "i|k", "3;", -1, NO_ERROR, "X\n", false, "a kill after a statement", true},
      // Lines across the ends of the read-ahead.
      {repeated('\n', 100000) + "5\nX\n", "i", "5;", 0, NO_ERROR, "X\n", false, "many blank lines"},
      {repeated(' ', 100000) + "5\nX\n", "i", "5;", 0, NO_ERROR, "X\n", false, "one long line of blanks"},
      {repeated(' ', 65530) + "123456 7\nX\n", "i", "123456;", 0, NO_ERROR, "X\n", false,
       "a value across the end of the first read-ahead"},
      {repeated('\n', 65535) + "5\n" + "6\nX\n", "i|i", "5;6;", 0, NO_ERROR, "X\n", false, "a line just after 64 KiB"},
  };
}

TEST(InputLeft, JustAfterTheLastLineUsed) {
  for (const LeftCase& c : leftCases()) {
    for (Source source : {Source::file, Source::pipe, Source::pipeStillOpen}) {
      if (c.needsEnd && source == Source::pipeStillOpen) continue;
      if (c.pipesOnly && source == Source::file) continue;
      SCOPED_TRACE(std::string(c.rule) + ", from " + nameOf(source) + " — input \"" + c.input.substr(0, 30) + "\"");
      Ended ended = runOn(source, c.input, c.statements);
      ASSERT_FALSE(ended.timedOut) << "the run waited for input it did not need";
      ASSERT_TRUE(ended.exited || (c.code == -1 && ended.signal == SIGKILL)) << "signal " << ended.signal;
      EXPECT_EQ(ended.code, c.code) << ended.err;
      EXPECT_EQ(ended.out, c.values);
      if (c.error) {
        EXPECT_EQ(ended.err, testsupport::ioReport(*c.error, textio::Statement::read));
      } else if (c.code == 131) {
        EXPECT_EQ(ended.err, testsupport::faultReport(textio::Error::divideByZero));
      } else {
        EXPECT_EQ(ended.err, "");
      }
      EXPECT_EQ(ended.left, c.left);
    }
  }
}

TEST(InputLeft, TheNameAnswerAtTheEndOfInputIsAnOpenError) {
  for (Source source : {Source::file, Source::pipe}) {
    SCOPED_TRACE(nameOf(source));
    Ended ended = runOn(source, "3\n", "i|n");
    EXPECT_EQ(ended.code, 1);
    EXPECT_EQ(ended.out, "3;");
    EXPECT_EQ(ended.err, testsupport::ioReport(textio::Error::endOfFile, textio::Statement::open, "NAME"));
    EXPECT_EQ(ended.left, "");
  }
}

// A writer that writes each byte only once the one before has been taken
// never sees a Ctrl-Z at the start of a line taken while the reader waits to
// learn whether that line ends in Ctrl-Z CR LF: after a pause the reader takes
// it, so that neither waits for ever. Such a Ctrl-Z is then used.
TEST(InputLeft, AWriterWaitingForEachByteIsNotKeptWaiting) {
  const std::string input = "3\n\x1A";
  int fds[2], release[2];
  ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
  ASSERT_EQ(::pipe2(release, O_CLOEXEC), 0);
  pid_t writer = startWriter(fds, release, input, true);
  ::close(fds[1]);
  ::close(release[0]);
  pid_t reader = startReader(fds[0], "i|i");
  // Once it has delivered everything, the writer goes: the reader then sees
  // the end of the input after the Ctrl-Z.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  ::close(release[1]);
  bool readerHung = false, writerHung = false;
  const int status = waitGuarded(reader, readerHung);
  waitGuarded(writer, writerHung);
  const std::string left = readToEnd(fds[0]);
  ::close(fds[0]);
  EXPECT_FALSE(readerHung || writerHung) << "the Ctrl-Z was never taken, so the writer never got past it";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
  EXPECT_EQ(left, "");
}

// Input that is neither a terminal, a file nor a pipe (here a socket) is read
// ahead like a file and cannot be given back: what was read ahead is gone.
TEST(InputLeft, OtherInputIsReadAheadAndNotGivenBack) {
  int fds[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
  writeAll(fds[1], "3\n4\n");
  ::shutdown(fds[1], SHUT_WR);
  pid_t reader = startReader(fds[0], "i");
  int status = 0;
  ::waitpid(reader, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  char rest[16];
  EXPECT_EQ(::recv(fds[0], rest, sizeof rest, MSG_DONTWAIT), 0) << "bytes read ahead were left in the socket";
  ::close(fds[0]);
  ::close(fds[1]);
}

}  // namespace
