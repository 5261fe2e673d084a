// tests/e2e/colecole_test.cpp — runs of the built spectrum program: report, console, faults.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/error_reports.h"
#include "tests/support/process.h"
#include "tests/support/screens.h"

using namespace testsupport;
using textio::Error;

namespace {

// The worked example's report (R0 = 100, m = 0.5, c = 0.5, tau = 1): the lines
// that the report layout's worked example shows, typed in from it by hand and
// never regenerated from the program.
struct GoldenLine {
  std::size_t number;  // counted from 1
  std::string_view text;
};
constexpr GoldenLine WORKED_GOLDEN[] = {
    {1, ""},
    {2, ">> COLE-COLE DISPERSIYONU-R(w)-SPEKTRUMU <<"},
    {3, "     Ro=100.0 m= .5000 c= .500 To= 1.000"},
    {4, "         frekans(hz)      genlik     faz(mrad)  "},
    {5, "            .00010        99.118         -8.63"},
    {6, "            .00030        98.478        -14.66"},
    {21, "           1.00000        63.331       -129.58"},
    {42, "      100000.00000        50.045          -.89"},
};

constexpr std::string_view REPORT_NAME = "spec.txt";
constexpr std::size_t HEADER_LINES = 4;
constexpr std::size_t REPORT_LINES = 42;

std::vector<std::string> reportLines(const TempDir& dir) {
  return crlfLines(readFile(dir.file(REPORT_NAME)));
}

// The common shape: the title and heading lines, rows of 46 columns.
void expectReportShape(const std::vector<std::string>& lines) {
  ASSERT_GE(lines.size(), HEADER_LINES);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], WORKED_GOLDEN[1].text);
  EXPECT_EQ(lines[2].size(), 40u);
  EXPECT_EQ(lines[3], WORKED_GOLDEN[3].text);
  for (std::size_t i = HEADER_LINES; i < lines.size(); ++i) EXPECT_EQ(lines[i].size(), 46u) << "line " << i + 1;
}

// The amplitude in columns 21-32 of a row, the phase in 35-46.
std::string amplitudeField(const std::string& row) { return row.substr(20, 12); }
std::string phaseField(const std::string& row) { return row.substr(34, 12); }

}  // namespace

TEST(ColeColeProgram, WorkedExampleReport) {
  // The example input, and the same four values typed in other free forms.
  const std::string inputs[] = {readFile(examplesDir() + "/colecole-worked.txt"), "100\n0.5\n.5\n1\n",
                                "1E2,.5 , 5E-1,1"};
  for (const std::string& input : inputs) {
    SCOPED_TRACE(input);
    TempDir dir;
    RunResult run = runProgram(colecolePath(), {dir.file(REPORT_NAME)}, input);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.err, "");
    std::vector<std::string> lines = reportLines(dir);
    ASSERT_EQ(lines.size(), REPORT_LINES);
    for (const GoldenLine& golden : WORKED_GOLDEN) EXPECT_EQ(lines[golden.number - 1], golden.text);
    EXPECT_EQ(lines[3].size(), 48u);
    expectReportShape(lines);
  }
}

// With standard input piped the console has a unit of its own for output: the
// first prompt starts the screen, every later record first ends the open line,
// and the end of the process ends the last one.
TEST(ColeColeProgram, ConsoleWithTheReportNamedOnTheCommandLine) {
  TempDir dir;
  expectRun(runProgram(colecolePath(), {dir.file(REPORT_NAME)}, "100 0.5 0.5 1\n"), 0, COLECOLE_PROMPTS, "");
}

TEST(ColeColeProgram, ConsoleAsksForTheReportName) {
  TempDir dir;
  RunOptions options;
  options.cwd = dir.path();
  RunResult run = runProgram(colecolePath(), {}, "100 0.5 0.5 1\n" + std::string(REPORT_NAME) + "\n", options);
  // The open line is ended before the question; the typed name does not end
  // it, so the end of the process ends it once more.
  expectRun(run, 0, COLECOLE_PROMPTS + fileNameQuestion(1) + "\r\n", "");
  std::vector<std::string> lines = reportLines(dir);
  ASSERT_EQ(lines.size(), REPORT_LINES);
  EXPECT_EQ(lines[20], WORKED_GOLDEN[6].text);
}

// On a terminal one console unit serves both sides: the read ends the open
// line before the user types, and the typed line end closes it, so the next
// prompt starts without another CR LF.
TEST(ColeColeProgram, ConsoleOnATerminal) {
  TempDir dir;
  RunResult run = runOnTerminal(colecolePath(), {dir.file(REPORT_NAME)}, {"100 0.5 0.5 1\n"});
  expectRun(run, 0,
            shownLines({COLECOLE_TITLE, COLECOLE_ASK_PARAMETERS}) + "100 0.5 0.5 1\n" +
                shownLines({COLECOLE_RULE_ABOVE, COLECOLE_ASK_FILE, COLECOLE_RULE_BELOW}),
            "");
  std::vector<std::string> lines = reportLines(dir);
  ASSERT_EQ(lines.size(), REPORT_LINES);
  EXPECT_EQ(lines[20], WORKED_GOLDEN[6].text);
}

// A slash ends the input early: c and tau keep their zero, (i w tau)^0 is 1
// and every row shows R0 (1 - m/2) with no phase.
TEST(ColeColeProgram, ValuesLeftOutStayZero) {
  TempDir dir;
  RunResult run = runProgram(colecolePath(), {dir.file(REPORT_NAME)}, "100 0.5/\n");
  EXPECT_EQ(run.code, 0);
  std::vector<std::string> lines = reportLines(dir);
  ASSERT_EQ(lines.size(), REPORT_LINES);
  expectReportShape(lines);
  EXPECT_EQ(lines[2], "     Ro=100.0 m= .5000 c= .000 To=  .000");
  for (std::size_t i = HEADER_LINES; i < lines.size(); ++i) {
    EXPECT_EQ(amplitudeField(lines[i]), "      75.000") << "line " << i + 1;
    EXPECT_EQ(phaseField(lines[i]), "         .00") << "line " << i + 1;
  }
}

// R0 = 1000 is too wide for its five columns; the rows still show the
// amplitudes, ten times those of the worked example.
TEST(ColeColeProgram, WideR0FillsItsFieldWithAsterisks) {
  TempDir dir;
  RunResult run = runProgram(colecolePath(), {dir.file(REPORT_NAME)}, "1000 0.5 0.5 1\n");
  EXPECT_EQ(run.code, 0);
  std::vector<std::string> lines = reportLines(dir);
  ASSERT_EQ(lines.size(), REPORT_LINES);
  expectReportShape(lines);
  EXPECT_EQ(lines[2], "     Ro=***** m= .5000 c= .500 To= 1.000");
  struct Scaled {
    std::size_t line;
    double amplitude;  // 10 × the worked example's, so good to ±0.005
  };
  constexpr Scaled SCALED[] = {{5, 991.18}, {6, 984.78}, {21, 633.31}, {42, 500.45}};
  for (const Scaled& s : SCALED)
    EXPECT_NEAR(std::strtod(amplitudeField(lines[s.line - 1]).c_str(), nullptr), s.amplitude, 0.006)
        << "line " << s.line;
  for (std::size_t i = HEADER_LINES; i < lines.size(); ++i) {
    const std::string field = amplitudeField(lines[i]);
    EXPECT_EQ(field.find('*'), std::string::npos) << "line " << i + 1;
    const double amplitude = std::strtod(field.c_str(), nullptr);
    EXPECT_GE(amplitude, 500.0) << "line " << i + 1;
    EXPECT_LE(amplitude, 1000.0) << "line " << i + 1;
  }
}

struct FaultCase {
  const char* rule;
  std::string_view input;
  int code;
  std::string err;
  std::size_t rowsKept;
  std::string_view lastRowStart;  // frequency column of the last row kept
};

const FaultCase FAULT_CASES[] = {
    {"tau = 0 with c < 0: a zero base to a negative power", "100 0.5 -0.5 0\n", 1,
     mathReport(Error::singularityError, "** "), 0, ""},
    {"R0 = 0: Zr = Zi = 0 at the first frequency, 0/0", "0 0.5 0.5 1\n", 129, faultReport(Error::invalidOperation), 0,
     ""},
    {"m = 1, c = 1: m Sr rounds to 1 at 1000 Hz, so Zr = 0 under Zi != 0", "100 1 1 1\n", 131,
     faultReport(Error::divideByZero), 29, "         700.00000"},
};

TEST(ColeColeProgram, ArithmeticFaultsKeepTheRowsBeforeThem) {
  for (const FaultCase& c : FAULT_CASES) {
    SCOPED_TRACE(c.rule);
    TempDir dir;
    RunResult run = runProgram(colecolePath(), {dir.file(REPORT_NAME)}, c.input);
    expectRun(run, c.code, COLECOLE_PROMPTS, c.err);
    std::vector<std::string> lines = reportLines(dir);
    ASSERT_EQ(lines.size(), HEADER_LINES + c.rowsKept);
    expectReportShape(lines);
    if (c.rowsKept > 0) {
      EXPECT_EQ(lines.back().substr(0, c.lastRowStart.size()), c.lastRowStart);
    }
  }
}
