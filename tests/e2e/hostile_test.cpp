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
#include <random>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/process.h"

namespace {

using testsupport::RunResult;
using testsupport::TempDir;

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
// ordinary arithmetic can raise (invalid, divide by 0, overflow, square root);
// the others are masked or cannot occur in these programs.
const std::regex IO_REPORT(
    "\r\nrun-time error F(6[0-9]{3}): (READ|WRITE|OPEN|CLOSE)\\([^\r\n]*\\)\r\n(- [^\r\n]+\r\n|\r\n)");
const std::regex MATH_REPORT(
    "\r\nrun-time error M620([1235]): MATH\r\n- (csqrt|cexp|clog|cabs|atan|\\*\\* ): "
    "(DOMAIN|SING|OVERFLOW|TLOSS) error\r\n");
const std::regex FLOATING_POINT_REPORT(
    "\r\nrun-time error M61(0[0-9]|1[0-2]): MATH\r\n- floating-point error: (invalid|divide by 0|overflow|square root)\r\n");

constexpr int DOCUMENTED_IO_ERRORS[] = {6100, 6101, 6102, 6103, 6104, 6206, 6302, 6303, 6407, 6412, 6413,
                                        6414, 6415, 6416, 6417, 6418, 6421, 6422, 6500, 6501, 6502, 6503,
                                        6504, 6700};

struct FloatingPointKind {
  int number;
  const char* text;
};
constexpr FloatingPointKind RAISED_KINDS[] = {{1, "invalid"}, {3, "divide by 0"}, {4, "overflow"}, {8, "square root"}};

// Empty when the run ended as documented; otherwise what is wrong with it.
std::string judge(const RunResult& run, const std::string& report, bool reportExists, bool isMtforward) {
  if (run.timedOut) return "did not end (hang)";
  if (run.signal != 0) return "killed by signal " + std::to_string(run.signal);
  if (!run.exited) return "did not exit";
  if (reportExists && !report.empty() && report.substr(report.size() - std::min<std::size_t>(2, report.size())) != "\r\n")
    return "the report file does not end with a complete CR LF line";
  std::smatch match;
  if (run.code == 0) {
    if (!run.err.empty()) return "an orderly end wrote to standard error";
    if (!reportExists) return "an orderly end left no report";
    std::size_t lines = 0;
    for (std::size_t at = report.find("\r\n"); at != std::string::npos; at = report.find("\r\n", at + 2)) ++lines;
    if (isMtforward ? (lines < 108 || lines > 110) : lines != 42)
      return "an orderly end left a report of " + std::to_string(lines) + " lines";
    if (isMtforward && !run.out.ends_with("Stop - Program terminated.\r\n\r\n")) return "no stop message at the end";
    return "";
  }
  if (run.code == 1) {
    if (std::regex_match(run.err, match, IO_REPORT)) {
      int number = std::stoi(match[1].str());
      bool documented = false;
      for (int known : DOCUMENTED_IO_ERRORS) documented = documented || known == number;
      if (!documented) return "an I/O error number the programs do not document";
      // Both dialogs read all their input before the report is first written.
      if (match[2].str() == "READ" && reportExists) return "an input error left a report file";
      return "";
    }
    if (std::regex_match(run.err, match, MATH_REPORT)) {
      if (isMtforward && reportExists) return "a math error in the computation left a report file";
      return "";
    }
    // The layer count outside 1 … 10 gets the program's own one-line message.
    bool oneLine = run.err.size() > 2 && run.err.ends_with("\r\n") &&
                   run.err.find_first_of("\r\n") == run.err.size() - 2;
    if (isMtforward && oneLine && run.err.find("tabaka say\x8Ds\x8D") != std::string::npos) return "";
    return "exit status 1 without one well-formed report";
  }
  for (const FloatingPointKind& kind : RAISED_KINDS) {
    if (run.code != 128 + kind.number) continue;
    if (!std::regex_match(run.err, match, FLOATING_POINT_REPORT)) return "a floating-point exit without its report";
    if (std::stoi(match[1].str()) != kind.number || match[2].str() != kind.text)
      return "the floating-point report names another kind than its exit status";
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
      std::string fault = judge(run, report, exists, isMtforward);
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
