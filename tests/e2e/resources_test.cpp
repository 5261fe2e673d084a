// tests/e2e/resources_test.cpp — input far larger than any model: 50 MB of blank
// lines or blanks before the first value, or one 50 MB token, must be read
// through in constant memory and end as a normal run or with the token's own
// error number.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/error_reports.h"
#include "tests/support/process.h"
#include "tests/support/screens.h"

namespace {

using testsupport::TempDir;
using textio::Error;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool SANITIZED = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool SANITIZED = true;
#else
constexpr bool SANITIZED = false;
#endif
#else
constexpr bool SANITIZED = false;
#endif

constexpr std::size_t BIG = 50u << 20;           // bytes of filler
constexpr long RSS_LIMIT_KB = 20 * 1024;          // peak resident memory of an ordinary build
constexpr long RSS_GROWTH_LIMIT_KB = 4 * 1024;    // beyond a run on a small input, any build
constexpr int HANG_GUARD_SECONDS = 300;

// Writes `head`, then `size` copies of `fill`, then `tail`, without holding the
// filler in memory. A forked child starts with the test's resident pages and
// they count in its peak, so the test keeps its own heap small: the chunk is
// static rather than allocated (a sanitizer runtime would hold on to freed
// blocks).
void writeInput(const std::string& path, const std::string& head, char fill, std::size_t size,
                const std::string& tail) {
  static char chunk[1 << 16];
  std::memset(chunk, fill, sizeof chunk);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fwrite(head.data(), 1, head.size(), file);
  for (std::size_t left = size; left > 0;) {
    std::size_t part = std::min(left, sizeof chunk);
    std::fwrite(chunk, 1, part, file);
    left -= part;
  }
  std::fwrite(tail.data(), 1, tail.size(), file);
  ASSERT_EQ(std::fclose(file), 0);
}

struct Measured {
  testsupport::RunResult run;
  long peakKb = 0;  // the child's peak resident set
  std::string report;
};

// Runs `program` in `dir` with standard input from `inputPath` and the report
// named report.txt; the peak memory is the child's own, from wait4.
Measured runMeasured(const std::string& programPath, const TempDir& dir, const std::string& inputPath) {
  const std::string program = std::filesystem::absolute(programPath).string();  // the child changes directory
  std::string outPath = dir.file("stdout"), errPath = dir.file("stderr");
  pid_t pid = ::fork();
  if (pid == 0) {
    int in = ::open(inputPath.c_str(), O_RDONLY);
    int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0 || ::chdir(dir.path().c_str()) != 0) ::_exit(201);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::execl(program.c_str(), program.c_str(), "report.txt", static_cast<char*>(nullptr));
    ::_exit(202);
  }
  Measured result;
  int status = 0;
  rusage usage{};
  timespec pause{0, 20'000'000};
  for (int waited = 0;; ++waited) {
    pid_t done = ::wait4(pid, &status, WNOHANG, &usage);
    if (done == pid) break;
    if (waited * 20 > HANG_GUARD_SECONDS * 1000) {
      result.run.timedOut = true;
      ::kill(pid, SIGKILL);
      ::wait4(pid, &status, 0, &usage);
      break;
    }
    ::nanosleep(&pause, nullptr);
  }
  result.run.exited = WIFEXITED(status);
  result.run.code = result.run.exited ? WEXITSTATUS(status) : -1;
  result.run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  result.peakKb = usage.ru_maxrss;
  result.run.out = testsupport::readFile(outPath);
  result.run.err = testsupport::readFile(errPath);
  if (testsupport::fileExists(dir.file("report.txt"))) result.report = testsupport::readFile(dir.file("report.txt"));
  return result;
}

struct BigInputCase {
  const char* what;
  std::string head;
  char fill;
  std::string tail;
  int code;                            // expected exit status
  std::optional<textio::Error> error;  // reported on standard error; none for a normal end
  std::string out;                     // the console: the prompts shown
};

// One layer of 100 ohm-metres, read after the filler; the token cases put the
// filler where a number is expected.
const std::string WHOLE_DIALOG = testsupport::MTFORWARD_PROMPTS + testsupport::STOPPED;
const BigInputCase BIG_INPUTS[] = {
    {"blank lines before the layer count", "", '\n', "1\n100\n\n", 0, {}, WHOLE_DIALOG},
    {"one line of blanks before the layer count", "", ' ', "\n1\n100\n\n", 0, {}, WHOLE_DIALOG},
    {"blank lines between the reads", "1\n", '\n', "100\n\n", 0, {}, WHOLE_DIALOG},
    {"an enormous layer count", "", '7', "\n100\n\n", 1, Error::invalidInteger,
     testsupport::shownLines({testsupport::LAYERS_PROMPT})},
    {"an enormous resistivity", "1\n", '7', "\n\n", 1, Error::invalidReal,
     testsupport::shownLines({testsupport::LAYERS_PROMPT, testsupport::RESISTIVITIES_PROMPT})},
};

TEST(BigInput, ReadInConstantMemoryAndEndedAsDocumented) {
  long smallPeak = 0;
  {
    TempDir dir;
    writeInput(dir.file("input"), "1\n100\n\n", ' ', 0, "");
    Measured small = runMeasured(testsupport::mtforwardPath(), dir, dir.file("input"));
    ASSERT_TRUE(small.run.exited && small.run.code == 0) << "exit " << small.run.code << ": " << small.run.err;
    smallPeak = small.peakKb;
  }
  for (const BigInputCase& c : BIG_INPUTS) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    writeInput(dir.file("input"), c.head, c.fill, BIG, c.tail);
    Measured measured = runMeasured(testsupport::mtforwardPath(), dir, dir.file("input"));
    testsupport::expectRun(measured.run, c.code, c.out,
                           c.error ? testsupport::ioReport(*c.error, textio::Statement::read) : "");
    if (c.error) {
      EXPECT_EQ(measured.report, "");
    } else {
      EXPECT_EQ(testsupport::crlfLines(measured.report).size(), 108u);
    }
    const long peak = measured.peakKb;
    std::printf("%-44s peak %6ld kB (small input: %ld kB)\n", c.what, peak, smallPeak);
    EXPECT_LT(peak, smallPeak + RSS_GROWTH_LIMIT_KB) << "peak " << peak << " kB, small input " << smallPeak;
    if (!SANITIZED) {
      EXPECT_LT(peak, RSS_LIMIT_KB) << "peak " << peak << " kB";
    }
  }
}

}  // namespace
