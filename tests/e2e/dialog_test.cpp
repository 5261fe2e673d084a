// tests/e2e/dialog_test.cpp — the console dialog of the built sounding
// program: its exact screen bytes with piped input and on a terminal, and the
// ends of a run that bad input brings.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/process.h"

namespace {

using testsupport::RunResult;
using testsupport::TempDir;

const std::string LAYERS = "tabaka say\x8Ds\x8D";                  // "tabaka sayısı", 13 bytes
const std::string RESISTIVITIES = "\x94zdiren\x87ler";             // "özdirençler", 11 bytes
const std::string THICKNESSES = "tabaka kal\x8Dnl\x8Dklar\x8D";    // "tabaka kalınlıkları", 19 bytes
const std::string REPORT_NAME =
    "***  \x87\x8Dk\x8D\x9F dosyas\x8D ad\x8Dn\x8D giriniz*******";  // "***  çıkış dosyası adını giriniz*******", 39 bytes
const std::string STOP = "Stop - Program terminated.\r\n";
const std::string LAYER_COUNT_MESSAGE =
    "tabaka say\x8Ds\x8D 1 ile 10 aras\x8Dnda olmal\x8D" "d\x8Dr\r\n";  // "tabaka sayısı 1 ile 10 arasında olmalıdır"

RunResult runPiped(const std::string& input) {
  TempDir dir;
  return testsupport::runProgram(testsupport::mtforwardPath(), {dir.file("report.txt")}, input);
}

RunResult runTyped(const std::vector<std::string>& lines) {
  TempDir dir;
  return testsupport::runOnTerminal(testsupport::mtforwardPath(), {dir.file("report.txt")}, lines);
}

// Piped input makes a console unit of its own for the output: each prompt's
// line is ended by the next record, the report-name prompt's by the stop, and
// the end of the process adds the empty line.
TEST(Dialog, TwoLayersPiped) {
  RunResult run = runPiped("2\n100 10\n1000\n");
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out, "tabaka say\x8Ds\x8D\r\n\x94zdiren\x87ler\r\ntabaka kal\x8Dnl\x8Dklar\x8D\r\n"
                     "***  \x87\x8Dk\x8D\x9F dosyas\x8D ad\x8Dn\x8D giriniz*******\r\n"
                     "Stop - Program terminated.\r\n\r\n");
  EXPECT_EQ(run.err, "");
}

TEST(Dialog, ValuesSpreadOverLinesAndAnEmptyThicknessLine) {
  struct Case {
    std::string input;
    std::string rule;
  };
  const Case cases[] = {
      {"2\n100\n10\n1000\n", "one resistivity per line"},
      {"  2  \n\n100,\n   10\n\n1000\n", "blank lines and a trailing comma"},
      {"1\n100\n\n", "one layer: the thickness read takes an empty line"},
      {"1\n100\n", "one layer: the end of input ends the empty thickness read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    RunResult run = runPiped(c.input);
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out, LAYERS + "\r\n" + RESISTIVITIES + "\r\n" + THICKNESSES + "\r\n" + REPORT_NAME + "\r\n" + STOP + "\r\n");
    EXPECT_EQ(run.err, "");
  }
}

TEST(Dialog, BadInputEndsTheRun) {
  struct Case {
    std::string input;
    std::string out;  // the prompts shown, the last one's line ended by the end of the process
    int error;        // the F-number, or 0 for the program's own message
    std::string rule;
  };
  const Case cases[] = {
      {"x\n", LAYERS + "\r\n", 6101, "a letter for the layer count"},
      {"2\n100\n", LAYERS + "\r\n" + RESISTIVITIES + "\r\n", 6501, "end of input among the resistivities"},
      {"2\n100 1e\n", LAYERS + "\r\n" + RESISTIVITIES + "\r\n", 6103, "a bad resistivity"},
      {"0\n100\n", LAYERS + "\r\n", 0, "no layer"},
      {"11\n100\n", LAYERS + "\r\n", 0, "more layers than the model holds"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    RunResult run = runPiped(c.input);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, c.out);
    if (c.error == 0)
      EXPECT_EQ(run.err, LAYER_COUNT_MESSAGE);
    else
      testsupport::expectRunTimeErrorReport(run.err, c.error);
  }
}

// On a terminal one console unit serves both directions: every input
// statement ends the prompt's open line before it reads, so the terminal's
// echo of the typed line comes below the prompt, and the line end the user
// typed closes the line, so the next prompt needs no line end of its own.
// The terminal echoes LF as it is (no output processing).
TEST(Dialog, TwoLayersOnATerminal) {
  RunResult run = runTyped({"2\n", "100 10\n", "1000\n"});
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out, "tabaka say\x8Ds\x8D\r\n2\n"
                     "\x94zdiren\x87ler\r\n100 10\n"
                     "tabaka kal\x8Dnl\x8Dklar\x8D\r\n1000\n"
                     "***  \x87\x8Dk\x8D\x9F dosyas\x8D ad\x8Dn\x8D giriniz*******\r\n"
                     "Stop - Program terminated.\r\n\r\n");
  EXPECT_EQ(run.err, "");
}

TEST(Dialog, ResistivitiesOnTwoTypedLines) {
  RunResult run = runTyped({"2\n", "100\n", "10\n", "1000\n"});
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.code, 0);
  // The prompt is not shown again for the second line.
  EXPECT_EQ(run.out, LAYERS + "\r\n2\n" + RESISTIVITIES + "\r\n100\n10\n" + THICKNESSES + "\r\n1000\n" + REPORT_NAME +
                         "\r\n" + STOP + "\r\n");
  EXPECT_EQ(run.err, "");
}

// Without an argument the name is asked for. Read from the same input as the
// values (piped, all of it may come in the first read) or typed; reading it
// leaves the console line open, so the stop comes after one more line end.
TEST(Dialog, FileNameFromTheConsole) {
  const std::string question = "File name missing or blank - please enter file name\r\nUNIT 2? ";
  const std::string dialog = LAYERS + "\r\n" + RESISTIVITIES + "\r\n" + THICKNESSES + "\r\n" + REPORT_NAME + "\r\n";
  {
    TempDir dir;
    testsupport::RunOptions options;
    options.cwd = dir.path();
    RunResult run = testsupport::runProgram(testsupport::mtforwardPath(), {}, "1\n100\n\n  out.txt \n", options);
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out, dialog + question + "\r\n" + STOP + "\r\n");
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(testsupport::fileExists(dir.file("out.txt")));
  }
  {
    TempDir dir;
    testsupport::RunOptions options;
    options.cwd = dir.path();
    RunResult run = testsupport::runOnTerminal(testsupport::mtforwardPath(), {}, {"1\n", "100\n", "\n", "out.txt\n"}, options);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out, LAYERS + "\r\n1\n" + RESISTIVITIES + "\r\n100\n" + THICKNESSES + "\r\n\n" + REPORT_NAME + "\r\n" +
                           question + "out.txt\n" + "\r\n" + STOP + "\r\n");
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(testsupport::fileExists(dir.file("out.txt")));
  }
}

// A typed line that fills the whole 132-byte read is refused; the prompt's
// line, still open, is ended at the end of the process.
TEST(Dialog, TypedLineLongerThanTheBuffer) {
  const std::string longLine = std::string(140, '1') + "\n";
  RunResult run = runTyped({"2\n", longLine});
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.out, LAYERS + "\r\n2\n" + RESISTIVITIES + "\r\n" + longLine + "\r\n");
  testsupport::expectRunTimeErrorReport(run.err, 6407);
}

}  // namespace
