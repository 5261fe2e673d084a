// tests/e2e/mtforward_test.cpp — the built sounding program, run with piped
// input: its report files, its console transcript and its fault ends.
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/error_reports.h"
#include "tests/support/process.h"
#include "tests/support/screens.h"

namespace {

using testsupport::crlfLines;
using testsupport::expectRun;
using testsupport::RunResult;
using testsupport::TempDir;

// The examples directory as the test runner names it; the runner passes only
// the first of its environment settings to each test, so without EXAMPLES the
// directory is found beside this source tree.
std::string examplesDirectory() {
  if (std::getenv("EXAMPLES") != nullptr) return testsupport::examplesDir();
  return (std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "examples").string();
}

std::string example(const std::string& name) { return testsupport::readFile(examplesDirectory() + "/" + name); }

// Runs the program in `dir` with the report named report.txt on the command line.
RunResult runWithReport(const TempDir& dir, const std::string& input) {
  testsupport::RunOptions options;
  options.cwd = dir.path();
  return testsupport::runProgram(testsupport::mtforwardPath(), {"report.txt"}, input, options);
}

std::vector<std::string> reportOf(const TempDir& dir, const std::string& input) {
  RunResult run = runWithReport(dir, input);
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.err, "");
  return crlfLines(testsupport::readFile(dir.file("report.txt")));
}

TEST(MtforwardReport, UniformEarthWorkedExample) {
  TempDir dir;
  const std::string input = example("uniform.txt");
  ASSERT_EQ(input, "3\n100 100 100\n50 2500\n");
  std::vector<std::string> lines = reportOf(dir, input);

  // The first nine lines and the last one of the published worked example.
  const std::vector<std::string> FIRST_LINES = {
      "   ....\x94zdiren\x87ler ...",
      "      100.00    100.00    100.00",
      "   ....kal\x8Dnl\x8Dklar........",
      "          50.00   2500.00",
      "    Frekans     Roah(ohm m.)    Phase(derece)",
      "",
      "             .00010     100.000     44.9819",
      "             .00013     100.000     44.9819",
      "             .00015     100.000     44.9819",
  };
  ASSERT_EQ(lines.size(), 108u);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 9), FIRST_LINES);
  EXPECT_EQ(lines[107], "       100000.00000     100.000     44.9819");

  EXPECT_EQ(lines[4].size(), 45u);
  for (std::size_t i = 6; i < lines.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "line " << i + 1);
    EXPECT_EQ(lines[i].size(), 43u);
    EXPECT_EQ(lines[i].substr(19), "     100.000     44.9819");  // the same values on every line
  }
  for (const std::string& line : lines) EXPECT_TRUE(line.empty() || line.back() != ' ') << '"' << line << '"';
}

struct ReportLine {
  std::size_t number;  // 1 is the first line of the report
  std::string text;
};

// The worked sounding tables, laid out by hand in the report's columns
// (3 blanks, frequency in 16.5, 2 blanks, resistivity in 10.3, 2 blanks, phase
// in 10.4); a frequency in table slot i is on line 6 + i.
struct ExampleReport {
  const char* example;
  std::vector<ReportLine> lines;
};

const ExampleReport EXAMPLE_REPORTS[] = {
    {"two-layer.txt",
     {{2, "      100.00     10.00"},
      {4, "        1000.00"},
      {7, "             .00010      10.114     45.3037"},
      {31, "             .01000      11.195     48.0065"},
      {55, "            1.00000      27.081     62.0838"},
      {61, "            3.00000      45.213     64.5620"},
      {67, "           10.00000      83.614     61.0108"},
      {73, "           40.00000     114.580     47.8110"},
      {78, "          100.00000     102.656     44.1547"},
      {88, "         1000.00000      99.999     44.9819"},
      {108, "       100000.00000     100.000     44.9819"}}},
    {"three-layer.txt",
     {{2, "       10.00   1000.00      1.00"},
      {4, "         200.00   3000.00"},
      {7, "             .00010       1.134     48.3740"},
      {43, "             .10000      12.702     75.1268"},
      {57, "            1.50000      77.739     49.7555"},
      {67, "           10.00000      30.377     17.2622"},
      {77, "           80.00000       8.031     37.1911"},
      {108, "       100000.00000      10.000     44.9819"}}},
};

TEST(MtforwardReport, WorkedSoundingsFromTheExamples) {
  for (const ExampleReport& report : EXAMPLE_REPORTS) {
    SCOPED_TRACE(report.example);
    TempDir dir;
    std::vector<std::string> lines = reportOf(dir, example(report.example));
    ASSERT_EQ(lines.size(), 108u);
    for (const ReportLine& line : report.lines) EXPECT_EQ(lines[line.number - 1], line.text) << "line " << line.number;
  }
}

TEST(MtforwardReport, LineCountsForOneSixAndTenLayers) {
  const struct {
    const char* input;
    std::size_t lines;
    std::vector<std::size_t> rowLengths;  // the echo lines 2 … before the headings
  } CASES[] = {
      // one layer: the thickness read has no values and takes one (empty) line
      {"1\n100\n\n", 108, {12, 0}},
      {"6\n1 2 3 4 5 6\n10 20 30 40 50\n", 109, {52, 12, 55}},
      {"10\n1 2 3 4 5 6 7 8 9 10\n1 2 3 4 5 6 7 8 9\n", 110, {52, 52, 55, 45}},
  };
  for (const auto& c : CASES) {
    SCOPED_TRACE(c.input);
    TempDir dir;
    std::vector<std::string> lines = reportOf(dir, c.input);
    EXPECT_EQ(lines.size(), c.lines);
    std::vector<std::size_t> lengths;
    for (std::size_t i = 1; i + 102 + 2 < lines.size(); ++i)
      if (lines[i] != "   ....kal\x8Dnl\x8Dklar........") lengths.push_back(lines[i].size());
    EXPECT_EQ(lengths, c.rowLengths);
  }
}

// Worked out from the console rules: with piped input the prompts go to an
// output unit of their own, whose line is never ended by a read, so every
// prompt but the first begins with CR LF; the stop message ends the open line
// first, and the end of the process ends it once more.
TEST(MtforwardConsole, TranscriptWithTheReportNamedOnTheCommandLine) {
  TempDir dir;
  expectRun(runWithReport(dir, "2\n100 10\n1000\n"), 0, testsupport::MTFORWARD_PROMPTS + testsupport::STOPPED, "");
  EXPECT_EQ(crlfLines(testsupport::readFile(dir.file("report.txt"))).size(), 108u);
}

// Without an argument the open line is ended before the file-name question;
// the name comes from the piped input, so nothing echoes it.
TEST(MtforwardConsole, TranscriptWhenTheReportNameIsAsked) {
  TempDir dir;
  testsupport::RunOptions options;
  options.cwd = dir.path();
  RunResult run = testsupport::runProgram(testsupport::mtforwardPath(), {}, "2\n100 10\n1000\nout.txt\n", options);
  expectRun(run, 0,
            testsupport::MTFORWARD_PROMPTS + testsupport::fileNameQuestion(2) + "\r\n" + testsupport::STOPPED, "");
  std::vector<std::string> lines = crlfLines(testsupport::readFile(dir.file("out.txt")));
  ASSERT_EQ(lines.size(), 108u);
  EXPECT_EQ(lines[6], "             .00010      10.114     45.3037");
}

// A zero resistivity ends the run at the first frequency, before the report
// name is asked for and before any file is opened.
TEST(MtforwardFaults, ZeroResistivityEndsTheRunBeforeTheReport) {
  const struct {
    const char* where;
    const char* input;
  } CASES[] = {
      {"bottom layer", "2\n100 0\n1000\n"},
      {"top layer", "2\n0 100\n1000\n"},
      {"middle layer", "3\n100 0 10\n1000 500\n"},
  };
  const std::string promptsUntilTheSweep = testsupport::shownLines(
      {testsupport::LAYERS_PROMPT, testsupport::RESISTIVITIES_PROMPT, testsupport::THICKNESSES_PROMPT});
  for (const auto& c : CASES) {
    SCOPED_TRACE(c.where);
    for (bool named : {true, false}) {
      SCOPED_TRACE(named ? "report named on the command line" : "no argument");
      TempDir dir;
      testsupport::RunOptions options;
      options.cwd = dir.path();
      std::vector<std::string> args;
      if (named) args.push_back("report.txt");
      RunResult run = testsupport::runProgram(testsupport::mtforwardPath(), args,
                                              std::string(c.input) + "out.txt\n", options);
      // the last prompt's line ended at the process end
      expectRun(run, 131, promptsUntilTheSweep, testsupport::faultReport(textio::Error::divideByZero));
      EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "a file was created";
    }
  }
}

}  // namespace
