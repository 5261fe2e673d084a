// tests/e2e/dialog_test.cpp — the console dialog of the built sounding
// program: its exact screen bytes with piped input and on a terminal, and the
// ends of a run that bad input brings.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/error_reports.h"
#include "tests/support/process.h"
#include "tests/support/screens.h"

namespace {

using namespace testsupport;
using textio::Error;
using textio::Statement;

RunResult runPiped(const std::string& input) {
  TempDir dir;
  return runProgram(mtforwardPath(), {dir.file("report.txt")}, input);
}

RunResult runTyped(const std::vector<std::string>& lines) {
  TempDir dir;
  return runOnTerminal(mtforwardPath(), {dir.file("report.txt")}, lines);
}

// Piped input makes a console unit of its own for the output: each prompt's
// line is ended by the next record, the report-name prompt's by the stop, and
// the end of the process adds the empty line.
TEST(Dialog, TwoLayersPiped) {
  expectRun(runPiped("2\n100 10\n1000\n"), 0, MTFORWARD_PROMPTS + STOPPED, "");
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
    expectRun(runPiped(c.input), 0, MTFORWARD_PROMPTS + STOPPED, "");
  }
}

TEST(Dialog, BadInputEndsTheRun) {
  struct Case {
    std::string input;
    std::string out;                     // the prompts shown, the last one's line ended by the end of the process
    std::optional<textio::Error> error;  // none: the program's own message
    std::string rule;
  };
  const std::string firstPrompt = shownLines({LAYERS_PROMPT});
  const std::string twoPrompts = shownLines({LAYERS_PROMPT, RESISTIVITIES_PROMPT});
  const Case cases[] = {
      {"x\n", firstPrompt, Error::invalidInteger, "a letter for the layer count"},
      {"2\n100\n", twoPrompts, Error::endOfFile, "end of input among the resistivities"},
      {"2\n100 1e\n", twoPrompts, Error::invalidReal, "a bad resistivity"},
      {"0\n100\n", firstPrompt, {}, "no layer"},
      {"11\n100\n", firstPrompt, {}, "more layers than the model holds"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    expectRun(runPiped(c.input), 1, c.out,
              c.error ? ioReport(*c.error, Statement::read) : std::string(LAYER_COUNT_MESSAGE));
  }
}

// On a terminal one console unit serves both directions: every input
// statement ends the prompt's open line before it reads, so the terminal's
// echo of the typed line comes below the prompt, and the line end the user
// typed closes the line, so the next prompt needs no line end of its own.
// The terminal echoes LF as it is (no output processing).
TEST(Dialog, TwoLayersOnATerminal) {
  expectRun(runTyped({"2\n", "100 10\n", "1000\n"}), 0, mtforwardOnTerminal("2\n", "100 10\n", "1000\n") + STOPPED, "");
}

TEST(Dialog, ResistivitiesOnTwoTypedLines) {
  // The prompt is not shown again for the second line.
  expectRun(runTyped({"2\n", "100\n", "10\n", "1000\n"}), 0, mtforwardOnTerminal("2\n", "100\n10\n", "1000\n") + STOPPED,
            "");
}

// Without an argument the name is asked for. Read from the same input as the
// values (piped, all of it may come in the first read) or typed; reading it
// leaves the console line open, so the stop comes after one more line end.
TEST(Dialog, FileNameFromTheConsole) {
  const std::string question = fileNameQuestion(2);
  {
    TempDir dir;
    RunOptions options;
    options.cwd = dir.path();
    RunResult run = runProgram(mtforwardPath(), {}, "1\n100\n\n  out.txt \n", options);
    expectRun(run, 0, MTFORWARD_PROMPTS + question + "\r\n" + STOPPED, "");
    EXPECT_TRUE(fileExists(dir.file("out.txt")));
  }
  {
    TempDir dir;
    RunOptions options;
    options.cwd = dir.path();
    RunResult run = runOnTerminal(mtforwardPath(), {}, {"1\n", "100\n", "\n", "out.txt\n"}, options);
    expectRun(run, 0, mtforwardOnTerminal("1\n", "100\n", "\n") + question + "out.txt\n" + "\r\n" + STOPPED, "");
    EXPECT_TRUE(fileExists(dir.file("out.txt")));
  }
}

// A typed line that fills the whole 132-byte read is refused; the prompt's
// line, still open, is ended at the end of the process.
TEST(Dialog, TypedLineLongerThanTheBuffer) {
  const std::string longLine = std::string(140, '1') + "\n";
  expectRun(runTyped({"2\n", longLine}), 1,
            shownLines({LAYERS_PROMPT}) + "2\n" + shownLines({RESISTIVITIES_PROMPT}) + longLine + "\r\n",
            ioReport(Error::consoleLineTooLong, Statement::read));
}

}  // namespace
