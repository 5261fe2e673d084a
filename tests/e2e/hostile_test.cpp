// tests/e2e/hostile_test.cpp — both programs on hundreds of generated hostile
// inputs: every run must end with a documented exit status and at most one
// well-formed report, never by a signal or a hang, and leave a report file
// that is whole to its last CR LF.
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/error_reports.h"
#include "tests/support/process.h"
#include "tests/support/screens.h"

namespace {

using testsupport::faultReport;
using testsupport::ioReport;
using testsupport::mathReport;
using testsupport::RunResult;
using testsupport::TempDir;
using textio::Error;
using textio::Statement;

// The generator is fixed so that a failure names an input that can be made
// again. HOSTILE_SEED and HOSTILE_RUNS (inputs per program, shared out over
// its kinds) make another set of them, or many more: scripts/hostile.sh.
constexpr std::uint32_t SEED = 0x5EED1987;
constexpr int RUNS_PER_KIND = 30;

std::uint32_t seed() {
  const char* text = std::getenv("HOSTILE_SEED");
  return text == nullptr ? SEED : static_cast<std::uint32_t>(std::strtoul(text, nullptr, 0));
}

int runsPerKind(std::size_t kinds) {
  const char* text = std::getenv("HOSTILE_RUNS");
  if (text == nullptr) return RUNS_PER_KIND;
  const auto runs = static_cast<std::size_t>(std::strtoul(text, nullptr, 10));
  return static_cast<int>((runs + kinds - 1) / kinds);
}

class Generator {
 public:
  explicit Generator(std::uint32_t seed) : engine_(seed) {}
  std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>(engine_() % n); }
  bool chance(std::uint32_t percent) { return below(100) < percent; }
  template <class T>
  const T& pick(const std::vector<T>& from) { return from[below(static_cast<std::uint32_t>(from.size()))]; }

 private:
  std::mt19937 engine_;
};

// Values at the edges of what the reader and the arithmetic take.
const std::vector<std::string> EXTREME_VALUES = {
    "0", "-0", "1", "-1", "1e38", "-1e38", "3.4028235e38", "3.4028236e38", "3.5e38", "1e39", "1e-38",
    "1e-45", "1e-46", "1e-400", "1e400", "1e999999999", "1e-999999999", "9999999999999999999999",
    ".", "-", "+", "E5", "1E", "1e+", "1.5+3", "2-1", "16#FFFFFFFF", "36#ZZZZZZ", "2147483647",
    "2147483648", "-2147483648", "65535*1", "65536*1", "99999*2", "0*1", "*", "2**3", "3*", "1.5.3",
    "..1", "1,,", ",", "/", "'abc", "'it''s'", "(1,2)", "(1,", "1d300", "1D-300", "0.000000000001",
    "123456789012345678901234567890", "-1e-30", "1e30", "1e19", "1e-19"};

const std::vector<std::string> SEPARATORS = {" ", ",", " , ", "\n", "\t", "\r\n", "  \n\n  "};

std::string randomBytes(Generator& g) {
  std::string bytes(g.below(400), '\0');
  for (char& byte : bytes) byte = static_cast<char>(g.below(256));
  return bytes;
}

// Bytes from the reader's own alphabet, so that most of them reach its rules.
std::string readerSoup(Generator& g) {
  static const std::string ALPHABET = "0123456789+-.eEdD,/* \t\n\r'()#\x1a";
  std::string bytes(g.below(300), '\0');
  for (char& byte : bytes) byte = ALPHABET[g.below(static_cast<std::uint32_t>(ALPHABET.size()))];
  return bytes;
}

std::string extremeList(Generator& g, int count, std::uint32_t extremePercent = 100) {
  static const std::vector<std::string> ORDINARY = {"100", "10", "1000", "2.5", "0.3", "5e3", "47", "1E2", "3*20"};
  std::string text;
  for (int i = 0; i < count; ++i)
    text += (g.chance(extremePercent) ? g.pick(EXTREME_VALUES) : g.pick(ORDINARY)) + g.pick(SEPARATORS);
  return text;
}

std::string layeredModel(Generator& g) {
  int N = static_cast<int>(g.below(16)) - 3;  // also counts outside 1 … 10
  std::string input = std::to_string(N) + "\n";
  int R = N < 1 ? 0 : N, T = N < 2 ? 0 : N - 1;
  std::uint32_t extremes = g.chance(50) ? 10 : 100;
  input += extremeList(g, R, extremes) + "\n" + extremeList(g, T, extremes) + "\n";
  return input;
}

std::string coleColeModel(Generator& g) {
  static const std::vector<std::string> C = {"0", "1", "-1", "2", "0.5", "1e-10", "100", "1e30", "-5", "1e-40"};
  static const std::vector<std::string> TAU = {"0", "1e-30", "1e30", "-1", "3e38", "1e-45", "1", "1e10"};
  static const std::vector<std::string> M = {"0", "1", "2", "-1", "1e20", "0.5", "1e-40"};
  static const std::vector<std::string> R0 = {"0", "-1", "1e38", "1e-40", "100", "3.4e38"};
  return g.pick(R0) + g.pick(SEPARATORS) + g.pick(M) + g.pick(SEPARATORS) + g.pick(C) + g.pick(SEPARATORS) +
         g.pick(TAU) + "\n";
}

// A plausible model with one hostile thing done to it.
std::string damaged(Generator& g, const std::string& model) {
  std::string input = model;
  std::size_t at = input.empty() ? 0 : g.below(static_cast<std::uint32_t>(input.size()));
  switch (g.below(8)) {
    case 0: return input.substr(0, at);                                     // early end of input
    case 1: return input.insert(at, std::string(5000 + g.below(5000), ' '));  // a long line
    case 2: return input.insert(at, std::string(1 + g.below(4), '\0'));     // NUL bytes
    case 3: return input.insert(at, "\x1a\r\n");                            // Ctrl-Z ending a line
    case 4: return input.insert(at, "\x1a");                                // Ctrl-Z inside a line
    case 5: return input.insert(at, std::string(300 + g.below(3000), '7'));  // an enormous token
    case 6: return input.insert(at, g.chance(50) ? "'unterminated" : "(1,2");
    default: return std::string(20000 + g.below(20000), '\n') + input;     // many empty lines first
  }
}

// The ends the programs document. Floating-point errors: only the kinds that
// ordinary arithmetic can raise (invalid, divide by 0, overflow, square root),
// with their exit statuses; the others are masked or cannot occur in these programs.
struct RaisedKind {
  Error error;
  int status;
};
constexpr RaisedKind RAISED_KINDS[] = {{Error::invalidOperation, 129},
                                       {Error::divideByZero, 131},
                                       {Error::arithmeticOverflow, 132},
                                       {Error::squareRoot, 136}};

// The functions whose math errors the programs can meet, "** " being the complex power.
constexpr std::string_view FUNCTION_NAMES[] = {"csqrt", "cexp", "clog", "cabs", "atan", "** "};
constexpr Statement STATEMENTS[] = {Statement::read, Statement::write, Statement::open, Statement::close};

bool ofKind(Error error, char letter, int hundreds) {
  const textio::ErrorEntry& entry = textio::entryOf(error);
  return entry.letter == letter && entry.number / 100 == hundreds;
}

// The statement of the one I/O error report `err` is, on the console or on the
// report file; none when `err` is no such report.
std::optional<Statement> ioReportStatement(const std::string& err, const std::string& reportPath) {
  for (Error error : testsupport::everyError()) {
    if (textio::entryOf(error).letter != 'F') continue;
    for (Statement statement : STATEMENTS)
      for (const std::string& unit : {std::string("CON"), reportPath})
        if (err == ioReport(error, statement, unit)) return statement;
  }
  return std::nullopt;
}

bool isMathReport(const std::string& err) {
  for (Error error : testsupport::everyError()) {
    if (!ofKind(error, 'M', 62)) continue;
    for (std::string_view name : FUNCTION_NAMES)
      if (err == mathReport(error, name)) return true;
  }
  return false;
}

bool isFaultReport(const std::string& err) {
  for (Error error : testsupport::everyError())
    if (ofKind(error, 'M', 61) && err == faultReport(error)) return true;
  return false;
}

// Empty when the run ended as documented; otherwise what is wrong with it.
std::string judge(const RunResult& run, const std::string& reportPath, const std::string& report, bool reportExists,
                  bool isMtforward) {
  if (run.timedOut) return "did not end (hang)";
  if (run.signal != 0) return "killed by signal " + std::to_string(run.signal);
  if (!run.exited) return "did not exit";
  if (reportExists && !report.empty() && report.substr(report.size() - std::min<std::size_t>(2, report.size())) != "\r\n")
    return "the report file does not end with a complete CR LF line";
  if (run.code == 0) {
    if (!run.err.empty()) return "an orderly end wrote to standard error";
    if (!reportExists) return "an orderly end left no report";
    std::size_t lines = 0;
    for (std::size_t at = report.find("\r\n"); at != std::string::npos; at = report.find("\r\n", at + 2)) ++lines;
    if (isMtforward ? (lines < 108 || lines > 110) : lines != 42)
      return "an orderly end left a report of " + std::to_string(lines) + " lines";
    if (isMtforward && !run.out.ends_with(testsupport::STOPPED)) return "no stop message at the end";
    return "";
  }
  if (run.code == 1) {
    if (const std::optional<Statement> statement = ioReportStatement(run.err, reportPath)) {
      // Both dialogs read all their input before the report is first written.
      if (*statement == Statement::read && reportExists) return "an input error left a report file";
      return "";
    }
    if (isMathReport(run.err)) {
      if (isMtforward && reportExists) return "a math error in the computation left a report file";
      return "";
    }
    // The layer count outside 1 … 10 gets the program's own one-line message.
    if (isMtforward && run.err == testsupport::LAYER_COUNT_MESSAGE) return "";
    return "exit status 1 without one well-formed report";
  }
  for (const RaisedKind& kind : RAISED_KINDS) {
    if (run.code != kind.status) continue;
    if (run.err != faultReport(kind.error))
      return isFaultReport(run.err) ? "the floating-point report names another kind than its exit status"
                                    : "a floating-point exit without its report";
    // The sounding computes everything before its report file is named.
    if (isMtforward && reportExists) return "a fault in the computation left a report file";
    return "";
  }
  return "exit status " + std::to_string(run.code) + " is not one the programs document";
}

std::string printable(const std::string& bytes) {
  std::string shown;
  for (char byte : bytes.substr(0, 300)) {
    auto c = static_cast<unsigned char>(byte);
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      shown += static_cast<char>(c);
    } else {
      static const char HEX[] = "0123456789ABCDEF";
      shown += "\\x";
      shown += HEX[c >> 4];
      shown += HEX[c & 15];
    }
  }
  if (bytes.size() > 300) shown += "... (" + std::to_string(bytes.size()) + " bytes)";
  return shown;
}

void runAll(const std::string& program, bool isMtforward, const std::vector<std::function<std::string(Generator&)>>& kinds) {
  // A program that ends before it has read all its input must not take the
  // test down with it through a broken pipe.
  std::signal(SIGPIPE, SIG_IGN);
  Generator g(seed() + (isMtforward ? 0 : 1));
  const int runs = runsPerKind(kinds.size());
  int failures = 0;
  std::map<std::string, int> outcomes;  // shown at the end, to see what the inputs reached
  for (std::size_t kind = 0; kind < kinds.size(); ++kind) {
    for (int i = 0; i < runs; ++i) {
      std::string input = kinds[kind](g);
      TempDir dir;
      std::string reportPath = dir.file("report.txt");
      testsupport::RunOptions options;
      options.cwd = dir.path();
      options.timeoutSeconds = 20;  // a hang guard only
      RunResult run = testsupport::runProgram(program, {reportPath}, input, options);
      bool exists = testsupport::fileExists(reportPath);
      std::string report = exists ? testsupport::readFile(reportPath) : "";
      std::string fault = judge(run, reportPath, report, exists, isMtforward);
      ++outcomes[run.code == 0 ? std::string("normal end") : run.err.substr(0, std::min<std::size_t>(run.err.size(), 36))];
      if (fault.empty()) continue;
      ADD_FAILURE() << fault << "\n  input kind " << kind << ", run " << i << ": \"" << printable(input)
                    << "\"\n  exit " << run.code << " signal " << run.signal << "\n  stderr: \"" << printable(run.err)
                    << "\"";
      if (++failures == 10) return;
    }
  }
  std::printf("%s outcomes:\n", isMtforward ? "mtforward" : "colecole");
  for (const auto& [outcome, count] : outcomes) std::printf("%5d  %s\n", count, printable(outcome).c_str());
}

TEST(HostileInput, MtforwardEndsAsDocumented) {
  runAll(testsupport::mtforwardPath(), true,
         {randomBytes, readerSoup, layeredModel, layeredModel,
          [](Generator& g) { return damaged(g, layeredModel(g)); },
          [](Generator& g) { return damaged(g, layeredModel(g)); },
          [](Generator& g) { return damaged(g, damaged(g, "2\n100 10\n1000\n")); },
          [](Generator& g) { return extremeList(g, 1 + static_cast<int>(g.below(25))); }});
}

TEST(HostileInput, ColecoleEndsAsDocumented) {
  runAll(testsupport::colecolePath(), false,
         {randomBytes, readerSoup, coleColeModel, coleColeModel, coleColeModel,
          [](Generator& g) { return damaged(g, coleColeModel(g)); },
          [](Generator& g) { return damaged(g, "100 0.5 0.5 1\n"); },
          [](Generator& g) { return extremeList(g, 1 + static_cast<int>(g.below(6))); }});
}

}  // namespace
