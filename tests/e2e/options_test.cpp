// tests/e2e/options_test.cpp — --help and --version of both programs: the text,
// the status, and no dialog, no read and no file; any other first argument
// still names the report.
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/process.h"

namespace {

using testsupport::RunResult;
using testsupport::TempDir;

const std::string MTFORWARD_USAGE =
    "Usage: mtforward [REPORT-FILE]\n"
    "       mtforward --help | --version\n"
    "\n"
    "Computes the magnetotelluric response of a horizontally layered earth\n"
    "(1 to 10 layers, the last a half-space) at 102 frequencies from 0.0001 Hz\n"
    "to 100000 Hz, and writes the apparent resistivity (ohm m) and the phase\n"
    "(degrees) as a report to REPORT-FILE.\n"
    "\n"
    "The dialog is in Turkish, in code page 857: it asks for the number of\n"
    "layers, their resistivities and the thicknesses of all but the last.\n"
    "Without REPORT-FILE the report's name is asked for once the curve is\n"
    "computed. A report named --help or --version is given as ./--help.\n"
    "On a UTF-8 terminal: geocalc-cp857 mtforward REPORT-FILE\n"
    "\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "The manual: man mtforward\n";

const std::string COLECOLE_USAGE =
    "Usage: colecole [REPORT-FILE]\n"
    "       colecole --help | --version\n"
    "\n"
    "Computes the complex-resistivity spectrum of the Cole-Cole model\n"
    "R(w) = R0 [1 - m (1 - 1 / (1 + (i w tau)^c))] at 38 frequencies from\n"
    "0.0001 Hz to 100000 Hz, and writes its amplitude and its phase (mrad)\n"
    "as a report to REPORT-FILE.\n"
    "\n"
    "The dialog is in Turkish, in code page 857: it asks for R0, m, c and\n"
    "tau (seconds). Without REPORT-FILE the report's name is asked for\n"
    "before the first row. A report named --help or --version is given as\n"
    "./--help.\n"
    "On a UTF-8 terminal: geocalc-cp857 colecole REPORT-FILE\n"
    "\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "The manual: man colecole\n";

// The version the build was configured with, as the programs must print it.
const std::string VERSION = GEOCALC_VERSION;

struct Program {
  const char* name;
  std::string (*path)();
  const std::string& usage;
  const char* dialog;  // a whole run's answers, the report's name last
  std::size_t reportLines;
  const char* firstPrompt;
};

const Program PROGRAMS[] = {
    {"mtforward", testsupport::mtforwardPath, MTFORWARD_USAGE, "2\n100 10\n1000\nanswered.txt\n", 108,
     "tabaka say\x8Ds\x8D\r\n"},
    {"colecole", testsupport::colecolePath, COLECOLE_USAGE, "100 .5 .5 1\nanswered.txt\n", 42,
     "** ZAVODO BAG.ILE FREKANS BAGIMLI \x99ZD\x98RENC HESABI**\r\n"},
};

std::vector<std::string> entries(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) names.push_back(entry.path().filename());
  return names;
}

// The program in an empty directory, its whole dialog waiting in a file.
struct FileRun {
  RunResult run;
  long long inputRead = -1;
  std::vector<std::string> created;
  std::vector<std::size_t> createdLines;  // CR LF lines of each file created
};

FileRun runWithDialogWaiting(const Program& program, const std::vector<std::string>& args) {
  TempDir answers, cwd;
  testsupport::writeFile(answers.file("dialog.txt"), program.dialog);
  testsupport::RunOptions options;
  options.cwd = cwd.path();
  FileRun result;
  result.run = testsupport::runProgramOnFile(program.path(), args, answers.file("dialog.txt"), result.inputRead, options);
  result.created = entries(cwd);
  for (const std::string& name : result.created)
    result.createdLines.push_back(testsupport::crlfLines(testsupport::readFile(cwd.file(name))).size());
  return result;
}

TEST(InformationOptions, AnswerWithoutReadingPromptingOrCreating) {
  for (const Program& program : PROGRAMS) {
    const std::string versionLine = std::string(program.name) + " " + VERSION + "\n";
    const struct {
      std::vector<std::string> args;
      const std::string& out;
    } CASES[] = {
        {{"--help"}, program.usage},
        {{"--version"}, versionLine},
        // Only the first argument counts: what follows is ignored, as after a report's name.
        {{"--help", "report.txt"}, program.usage},
        {{"--version", "--help"}, versionLine},
    };
    for (const auto& c : CASES) {
      SCOPED_TRACE(std::string(program.name) + " " + c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
      FileRun result = runWithDialogWaiting(program, c.args);
      EXPECT_TRUE(result.run.exited);
      EXPECT_EQ(result.run.code, 0);
      EXPECT_EQ(result.run.out, c.out);
      EXPECT_EQ(result.run.err, "");
      EXPECT_EQ(result.inputRead, 0) << "bytes of the dialog read";
      EXPECT_EQ(result.created, std::vector<std::string>{});
    }
  }
}

TEST(InformationOptions, VersionIsTheProjectsDottedVersion) {
  ASSERT_FALSE(VERSION.empty());
  int dots = 0;
  for (char c : VERSION) {
    if (c == '.') ++dots;
    else EXPECT_TRUE(c >= '0' && c <= '9') << VERSION;
  }
  EXPECT_EQ(dots, 2) << VERSION;
}

// On a terminal nothing is shown but the text, and nothing is waited for: a
// program that prompted or read would still be waiting when the time is up.
TEST(InformationOptions, OnATerminalNoPromptAndNoWait) {
  for (const Program& program : PROGRAMS) {
    SCOPED_TRACE(program.name);
    TempDir cwd;
    testsupport::RunOptions options;
    options.cwd = cwd.path();
    options.timeoutSeconds = 10;
    RunResult run = testsupport::runOnTerminal(program.path(), {"--help"}, {}, options);
    EXPECT_FALSE(run.timedOut);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out, program.usage);
    EXPECT_EQ(entries(cwd), std::vector<std::string>{});
  }
}

// A text that cannot be written is not a success.
TEST(InformationOptions, UnwritableStandardOutputFails) {
  for (const Program& program : PROGRAMS) {
    for (const char* option : {"--help", "--version"}) {
      SCOPED_TRACE(std::string(program.name) + " " + option);
      const std::string path = program.path();
      RunResult run = testsupport::runInChild("", [&] {
        int full = ::open("/dev/full", O_WRONLY);
        if (full < 0 || ::dup2(full, 1) < 0) ::_exit(120);
        ::execl(path.c_str(), path.c_str(), option, static_cast<char*>(nullptr));
        ::_exit(121);
      });
      EXPECT_TRUE(run.exited);
      EXPECT_EQ(run.code, 1);
      EXPECT_EQ(run.err, "");  // not a dialog that failed for want of input
    }
  }
}

// Every other first argument is the report's name, as it always was, and
// the report is whole; a report really called --help is reached through a path.
TEST(InformationOptions, AnyOtherFirstArgumentNamesTheReport) {
  const struct {
    std::vector<std::string> args;
    const char* report;  // the file the run must write, in its directory
  } CASES[] = {
      {{"./--help"}, "--help"},
      {{"./--version"}, "--version"},
      {{"--HELP"}, "--HELP"},
      {{"-h"}, "-h"},
      {{"--help=1"}, "--help=1"},
      {{"--versions"}, "--versions"},
      {{"-version"}, "-version"},
      {{"out.txt", "--help"}, "out.txt"},
  };
  for (const Program& program : PROGRAMS) {
    for (const auto& c : CASES) {
      SCOPED_TRACE(std::string(program.name) + " " + c.args[0]);
      FileRun result = runWithDialogWaiting(program, c.args);
      EXPECT_TRUE(result.run.exited);
      EXPECT_EQ(result.run.code, 0);
      EXPECT_EQ(result.run.err, "");
      EXPECT_TRUE(result.run.out.starts_with(program.firstPrompt)) << result.run.out;
      EXPECT_GT(result.inputRead, 0);
      EXPECT_EQ(result.created, std::vector<std::string>{c.report});
      EXPECT_EQ(result.createdLines, std::vector<std::size_t>{program.reportLines});
    }
  }
}

}  // namespace
