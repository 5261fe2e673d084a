// tests/e2e/connection_test.cpp — connecting a report unit: where its name
// comes from, devices, opening, replacing old content, and the failures, each
// run as a whole program in a child in a fresh directory.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <stdexcept>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/error_reports.h"
#include "tests/support/process.h"
#include "tests/support/report_probe.h"
#include "tests/support/screens.h"
#include "textio/console.h"
#include "textio/run.h"
#include "textio/units.h"
#include "textio/listread.h"

using namespace testsupport;
using textio::Error;
using textio::Statement;

namespace {

// The probe leaves the line open after this text, so the expected outputs below differ mainly in
// what ends that line: a question, an error, the first console record or the stop.
const std::string PROMPT(PROBE_PROMPT);
// The 2 is the unit number that the question names. It is the unit connected from the first
// argument, or from an answer when no usable argument is left.
const std::string QUESTION = fileNameQuestion(2);
// The stop ends the prompt's open line first; after its message the end of
// the process ends that line once more.
const std::string STOP_END = "\r\n" + STOPPED;
// The probe report on a terminal: each record's first byte is carriage
// control (" " and "X" a new line, "0" an empty line first) and not shown.
const std::string REPORT_ON_TERMINAL = "alpha\r\nbeta  1.50 -2.25\r\n\r\ngamma";

// Taken once at start-up in the test process, before a child can change its user, so dropToNobody
// decides by the user that started the tests.
const bool RUNNING_AS_ROOT = ::geteuid() == 0;

// One run of the probe. The tests fill it with designated initializers, which C++ accepts only in
// the order of declaration, so a new member must be placed with the existing calls in mind.
// Members left out mean no arguments, standard input that ends at once, no extra set-up, no
// additional rows and a single unit.
struct Scene {
  std::vector<std::string> args{};
  std::string input{};
  std::function<void()> before{};  // in the child, before start-up: limits, privileges, handles
  int rows = 0;
  int units = 1;
};

// The probe program run in a child: its prompt, its report, the stop.
RunResult runProbe(const TempDir& dir, const Scene& scene) {
  // The limit turns a probe that waits for input forever into a failed row instead of a hanging
  // test run.
  RunOptions options;
  options.timeoutSeconds = 20;
  // The body runs in the child, so the working directory, closed handles, limits and user changed
  // there do not reach the test process or the next row. Set-up failures leave through _exit with
  // codes from 90 up, one for each place, which cannot be taken for the 0 or 1 expected of a run;
  // _exit also skips the exit handlers and the stream buffers inherited from the test process.
  return runInChild(scene.input, [&] {
    if (::chdir(dir.path().c_str()) != 0) ::_exit(90);
    // As in a program just started: only the standard handles are open, so
    // standard input ends when the test closes its end.
    for (int fd = 3; fd < 256; ++fd) ::close(fd);
    // This has to come after the change of directory and the closing of handles: a relative name
    // opened here lands in the run's directory, and a handle 4 set up here would otherwise be
    // closed again. It has to come before start-up so that the run meets the limits and privileges
    // from its beginning.
    if (scene.before) scene.before();
    // argv needs writable characters, so the words are copied. The pointers stay valid because
    // neither the vector nor its strings change after they are collected.
    std::vector<std::string> words = scene.args;
    std::string program = "probe";
    std::vector<char*> argv{program.data()};
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    // The closing null pointer is not counted: with one argument argv holds three entries and the
    // count passed is 2.
    textio::startUp(static_cast<int>(argv.size() - 1), argv.data());
    textio::listWrite({PROBE_PROMPT});
    writeProbeReport(scene.rows, scene.units);
    textio::stopRun();
  }, options);
}

// Lists the top level only, without descending into folders. Comparing the whole set, rather than
// looking for one name, also catches a stray file that a run made besides its report.
std::set<std::string> entriesOf(const TempDir& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    names.insert(entry.path().filename().string());
  return names;
}

// Without root there is nothing to drop, since the permission bits already bind the user. The
// group has to change first: once the user is changed, the process no longer has the right to
// change its group.
void dropToNobody() {
  if (!RUNNING_AS_ROOT) return;
  if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(91);
}

// By default, a write past RLIMIT_FSIZE raises SIGXFSZ, which kills the process. With the signal
// ignored the write fails with an error instead, and the run can report it.
void limitFileSize(rlim_t bytes) {
  ::signal(SIGXFSZ, SIG_IGN);
  rlimit limit{bytes, bytes};
  if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(92);
}

// Standard handle 4, the printer, on a file of the directory.
void printerOn(const char* name) {
  // The name is relative and this is called from a scene's set-up, so the file appears in the
  // run's directory and shows up in entriesOf.
  int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0 || ::dup2(fd, 4) < 0) ::_exit(93);
  // If open already returned 4, dup2 changed nothing and closing the descriptor would close the
  // printer itself. Otherwise the first descriptor is a spare copy and is closed, leaving 4 as the
  // one handle on the file.
  if (fd != 4) ::close(fd);
}

struct NameCase {
  const char* what;
  std::vector<std::string> args;
  std::string input;
  std::string file;  // the one entry of the directory afterwards
  std::string out;
};

// Checks the order in which names are found: a non-blank argument wins, a blank one is used up and
// leads to the question, and empty or blank answers repeat the question. The lengths differ by
// source: 80 bytes for an argument and 81 for a redirected answer, with the blanks around an
// argument and after an answer left out of the count.
TEST(Connection, TheNameComesFromTheArgumentOrTheQuestion) {
  const std::string a80(80, 'a');
  // The expected screens also show how the prompt's line ends. With no argument it is ended before
  // the question, while after a blank argument the question continues on it, so that row has no CR
  // LF between PROMPT and QUESTION.
  const NameCase cases[] = {
      {"the first argument names the file, later ones are ignored", {"out.txt", "more.txt"}, "",
       "out.txt", PROMPT + STOP_END},
      {"blanks around the argument are removed", {"  out.txt  "}, "", "out.txt", PROMPT + STOP_END},
      {"a tab is no blank", {"\tout.txt"}, "", "\tout.txt", PROMPT + STOP_END},
      {"an argument of 80 bytes is used whole", {a80}, "", a80, PROMPT + STOP_END},
      {"blanks around the argument do not count towards its 80 bytes", {"   " + a80 + "   "}, "", a80,
       PROMPT + STOP_END},
      {"without an argument: the line is ended, empty and blank answers ask again, the answer is trimmed",
       {}, "\n   \n  out.txt  \n", "out.txt", PROMPT + "\r\n" + QUESTION + QUESTION + QUESTION + STOP_END},
      {"a blank argument is used up and asks on the prompt's own line", {"   ", "other.txt"},
       "out.txt\n", "out.txt", PROMPT + QUESTION + STOP_END},
      {"blanks are removed before the name is measured: 80 blanks and a name", {std::string(80, ' ') + "late.txt"},
       "out.txt\n", "late.txt", PROMPT + STOP_END},
      {"an answer of 81 bytes from redirected input is used whole", {}, a80 + "b\n", a80 + "b",
       PROMPT + "\r\n" + QUESTION + STOP_END},
      {"blanks after an answer do not count towards its 81 bytes", {}, a80 + "b" + std::string(60, ' ') + "\n",
       a80 + "b", PROMPT + "\r\n" + QUESTION + STOP_END},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    RunResult run = runProbe(dir, {.args = c.args, .input = c.input});
    expectRun(run, 0, c.out, "");
    // One entry exactly: in the first row this proves that the ignored second argument did not
    // create more.txt.
    EXPECT_EQ(entriesOf(dir), std::set<std::string>{c.file});
    EXPECT_EQ(readFile(dir.file(c.file)), probeReportFile());
  }
}

TEST(Connection, AnExistingLongerFileHoldsExactlyTheNewReport) {
  for (const char* source : {"argument", "answer"}) {
    SCOPED_TRACE(source);
    TempDir dir;
    // The old content, 5002 bytes, is longer than the report, so a file opened without being
    // emptied would keep a tail of z after the new text and fail the comparison.
    writeFile(dir.file("out.txt"), std::string(5000, 'z') + "\r\n");
    Scene scene;
    if (std::string(source) == "argument") scene.args = {"out.txt"};
    else scene.input = "out.txt\n";
    RunResult run = runProbe(dir, scene);
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(readFile(dir.file("out.txt")), probeReportFile());
  }
}

// The mask is set inside the child, so the test process keeps its own. Two masks are tried because
// a single one could not tell a mode that follows the mask from a fixed mode.
TEST(Connection, ANewFileIsAnOrdinaryFileMadeWithTheUsualPermissions) {
  for (mode_t mask : {mode_t{0}, mode_t{027}}) {
    SCOPED_TRACE(mask);
    TempDir dir;
    RunResult run = runProbe(dir, {.args = {"out.txt"}, .before = [mask] { ::umask(mask); }});
    EXPECT_EQ(run.code, 0);
    struct stat info;
    ASSERT_EQ(::stat(dir.file("out.txt").c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    // The file type bits are cut off before comparing. With mask 0 the result is 0666; with mask
    // 027 the group loses write and others lose everything, which gives 0640.
    EXPECT_EQ(info.st_mode & 07777, 0666 & ~mask);
  }
}

// The two hooks run in different processes: setup prepares the directory in the test process with
// its full rights, and before runs in the child just before start-up. A limit or a change of user
// therefore belongs in before.
struct OpenFailureCase {
  const char* what;
  std::vector<std::string> args;
  std::function<void(const TempDir&)> setup;
  std::function<void()> before;
  textio::Error error;
  std::string name;  // as the report shows it
  const char* unlessExists = nullptr;  // a device whose presence changes the outcome
};

// Each failure is expected to end the run with code 1 and one report, with neither a question nor
// the stop message on the console, even though the name might have been asked for again.
TEST(Connection, AnOpenFailureEndsTheRunAndNothingIsAskedAgain) {
  // The privileges are dropped as root, where a read-only mode binds nobody.
  auto readOnly = [](const TempDir& dir) {
    // The content is written before the mode forbids it. The directory is opened to other users so
    // that the dropped user can reach the file; otherwise the same access error could come from
    // the directory and the row would pass without testing the file's mode.
    writeFile(dir.file("out.txt"), "old\r\n");
    ::chmod(dir.file("out.txt").c_str(), 0444);
    ::chmod(dir.path().c_str(), 0755);
  };
  const OpenFailureCase cases[] = {
      {"a read-only file", {"out.txt"}, readOnly, dropToNobody, Error::accessDenied, "out.txt"},
      {"a directory", {"adir"}, [](const TempDir& dir) { std::filesystem::create_directory(dir.file("adir")); },
       {}, Error::accessDenied, "adir"},
      {"a directory that does not exist", {"nodir/out.txt"}, {}, {}, Error::fileNotFound, "nodir/out.txt"},
      {"the name as connected, trimmed", {"  nodir/x.txt  "}, {}, {}, Error::fileNotFound, "nodir/x.txt"},
      {"too many open files", {"out.txt"}, {},
       [] {
         // Descriptors must stay below the limit, so 3 leaves room for just the standard handles
         // 0, 1 and 2. The report would need descriptor 3, and opening it fails.
         rlimit limit{3, 3};
         if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(94);
       },
       Error::tooManyOpenFiles, "out.txt"},
      {"the printer without handle 4 is the first printer device", {"prn"}, {}, [] { ::close(4); },
       Error::fileNotFound, "prn", "/dev/lp0"},
      {"a printer device, its extension removed", {"lpt2.lst"}, {}, {}, Error::fileNotFound, "lpt2", "/dev/lp1"},
  };
  for (const OpenFailureCase& c : cases) {
    SCOPED_TRACE(c.what);
    // On a machine that has the printer device, the open could succeed and send the report there.
    // The row is skipped with a note on standard error, and the other rows still run.
    if (c.unlessExists != nullptr && fileExists(c.unlessExists)) {
      std::cerr << "row not applicable here: " << c.unlessExists << " exists\n";
      continue;
    }
    TempDir dir;
    if (c.setup) c.setup(dir);
    // Taken after setup, so what setup made, such as adir, counts as present and only changes by
    // the run itself show.
    std::set<std::string> before = entriesOf(dir);
    // False for the directory row and for names inside a folder that does not exist, so the old
    // content is read and compared just where a regular file was there to be damaged.
    const bool hadFile = std::filesystem::is_regular_file(dir.file(c.name));
    std::string old = hadFile ? readFile(dir.file(c.name)) : "";
    RunResult run = runProbe(dir, {.args = c.args, .before = c.before});
    expectRun(run, 1, PROMPT + "\r\n", ioReport(c.error, Statement::open, c.name));
    EXPECT_EQ(entriesOf(dir), before);
    if (hadFile) { EXPECT_EQ(readFile(dir.file(c.name)), old); }
  }
}

// Without this test the read-only row could pass for another reason, such as a dropped user who
// cannot write in the directory at all. Here only the file's mode differs, and the run has to
// succeed.
TEST(Connection, TheReadOnlyCaseIsRunWithPrivilegesThatCanWriteAWritableFile) {
  // The counterpart of the read-only row: the same user, the same directory
  // rights, the file writable: the report is written.
  TempDir dir;
  writeFile(dir.file("out.txt"), "old\r\n");
  ::chmod(dir.file("out.txt").c_str(), 0666);
  ::chmod(dir.path().c_str(), 0755);
  RunResult run = runProbe(dir, {.args = {"out.txt"}, .before = dropToNobody});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(readFile(dir.file("out.txt")), probeReportFile());
}

// With no argument and empty input the question is shown once and the read meets the end of input.
// That counts as a failure of the open, reported with an empty name since none was given, and the
// question's line is still ended.
TEST(Connection, EndOfInputWhileAskingIsAnOpenError) {
  TempDir dir;
  RunResult run = runProbe(dir, {});
  expectRun(run, 1, PROMPT + "\r\n" + QUESTION + "\r\n", ioReport(Error::endOfFile, Statement::open, ""));
  EXPECT_TRUE(entriesOf(dir).empty());
}

// The statement and the console output belong together: a failure at the close comes after the
// stop message, so out ends in STOP_END, while a failure in a write ends just the prompt's line
// and the stop is not reached.
struct WriteFailureCase {
  const char* what;
  std::string name;
  int rows;
  std::function<void()> before;
  textio::Error error;
  textio::Statement statement;
  std::string out;
  std::size_t kept;  // bytes of the report that stay in the file
};

// The number of rows decides where the failure shows. A short report stays in the buffer until the
// close, so even a full device lets the write statements succeed; 300 rows overflow the buffer and
// meet the error in a write. In the size-limit rows kept equals the limit, 2048 bytes, in both
// cases.
TEST(Storing, AFailedWriteKeepsTheBuffersWrittenBefore) {
  const WriteFailureCase cases[] = {
      {"a full device, the report within one buffer: lost at the close", "/dev/full", 0, {}, Error::diskFull,
       Statement::close, PROMPT + STOP_END, 0},
      {"a full device, a longer report: fails in its statement", "/dev/full", 300, {}, Error::diskFull,
       Statement::write, PROMPT + "\r\n", 0},
      {"a size limit: the third buffer fails in its statement", "out.txt", 300,
       [] { limitFileSize(2048); }, Error::diskFull, Statement::write, PROMPT + "\r\n", 2048},
      {"a size limit: the last part fails at the close", "out.txt", 150, [] { limitFileSize(2048); },
       Error::diskFull, Statement::close, PROMPT + STOP_END, 2048},
  };
  for (const WriteFailureCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string whole = probeReportFile(c.rows);
    // Guards the row itself: if the report were no longer than kept, the limit would not be
    // exceeded and the prefix compared below would be the whole report.
    ASSERT_GT(whole.size(), c.kept);
    TempDir dir;
    RunResult run = runProbe(dir, {.args = {c.name}, .before = c.before, .rows = c.rows});
    expectRun(run, 1, c.out, ioReport(c.error, c.statement, c.name));
    // Only the size-limit rows leave a file to read back; /dev/full stores nothing.
    if (c.name == "out.txt") { EXPECT_EQ(readFile(dir.file(c.name)), whole.substr(0, c.kept)); }
  }
}

TEST(Storing, AWriteRefusedByADeviceEndsTheStatement) {
  // The printer handle is a pipe nobody reads any more.
  TempDir dir;
  // With its read end closed, a write to the pipe fails with EPIPE. The default action of SIGPIPE
  // would kill the process instead, so the expected code 1 and error report also require that the
  // signal does not end the run.
  RunResult run = runProbe(dir, {.args = {"prn"}, .before = [] {
                                   int ends[2];
                                   // The handles from 3 up were closed before this, so the pipe
                                   // normally takes 3 and 4 and its write end is already the
                                   // printer handle. The comparison further down keeps that handle
                                   // from being closed in this case.
                                   if (::pipe(ends) != 0 || ::dup2(ends[1], 4) < 0) ::_exit(95);
                                   ::close(ends[0]);
                                   if (ends[1] != 4) ::close(ends[1]);
                                 }});
  expectRun(run, 1, PROMPT + "\r\n", ioReport(Error::writeRefused, Statement::write, "prn"));
}

// A report can arrive in four places: the console, standard error, the printer handle or a file.
// Each row states all four, so a report sent to the wrong place fails where it is absent as well
// as where it appears.
struct DeviceCase {
  const char* what;
  std::vector<std::string> args;
  std::string input;
  std::function<void()> before;
  std::string out;
  std::string err;
  std::string printer;  // what reaches handle 4, on the file "printer" of the directory
  std::string file{};   // a report file expected in the directory
};

TEST(Devices, DeviceNamesSendTheReportThroughCarriageControl) {
  // The console unit carries the prompt and the report, so the first record has to end the
  // prompt's line. The report's last line stays open in turn, and the CR LF that begins STOP_END
  // ends it.
  const std::string onConsole = PROMPT + "\r\n" + REPORT_ON_TERMINAL + STOP_END;
  // On a device apart from the console the report starts on a fresh line and does not touch the
  // prompt's line, which is why those rows expect the plain PROMPT + STOP_END on the console.
  const std::string onItsOwn = REPORT_ON_TERMINAL + "\r\n";  // its line ended at the close
  auto printer = [] { printerOn("printer"); };
  const DeviceCase cases[] = {
      {"nul discards the report", {"nul"}, "", {}, PROMPT + STOP_END, "", ""},
      {"NUL with an extension", {"NUL.DAT"}, "", {}, PROMPT + STOP_END, "", ""},
      {"con is the console unit: it shares the open line", {"con"}, "", {}, onConsole, "", ""},
      {"CON given as the answer", {}, "CON\n", {},
       PROMPT + "\r\n" + QUESTION + "\r\n" + REPORT_ON_TERMINAL + STOP_END, "", ""},
      {"user is the console", {"user"}, "", {}, onConsole, "", ""},
      {"USER with an extension", {"USER.TXT"}, "", {}, onConsole, "", ""},
      {"err is standard error", {"err"}, "", {}, PROMPT + STOP_END, onItsOwn, ""},
      {"Err.lst is standard error", {"Err.lst"}, "", {}, PROMPT + STOP_END, onItsOwn, ""},
      {"prn is handle 4 when it is open", {"prn"}, "", printer, PROMPT + STOP_END, "", onItsOwn},
      {"LPT1.TXT is handle 4 too", {"LPT1.TXT"}, "", printer, PROMPT + STOP_END, "", onItsOwn},
      {"a five-byte base name is a file", {"conxx.txt"}, "", {}, PROMPT + STOP_END, "", "", "conxx.txt"},
      {"a two-byte base name is a file", {"co.n"}, "", {}, PROMPT + STOP_END, "", "", "co.n"},
      {"only the last extension is removed", {"nul.a.b"}, "", {}, PROMPT + STOP_END, "", "", "nul.a.b"},
  };
  for (const DeviceCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    RunResult run = runProbe(dir, {.args = c.args, .input = c.input, .before = c.before});
    expectRun(run, 0, c.out, c.err);
    std::set<std::string> expected;
    // A set-up hook is taken to mean that the printer file exists. A row with another kind of hook
    // would need this test and the comparison below to change.
    if (c.before) expected.insert("printer");
    if (!c.file.empty()) expected.insert(c.file);
    EXPECT_EQ(entriesOf(dir), expected);
    if (c.before) { EXPECT_EQ(readFile(dir.file("printer")), c.printer); }
    if (!c.file.empty()) { EXPECT_EQ(readFile(dir.file(c.file)), probeReportFile()); }
  }
}

// The terminal tests start the probe as a separate program, so its path has to come from the
// environment. When it is not set, the exception fails the test with a message that names the
// variable.
std::string probePath() {
  const char* path = std::getenv("REPORT_PROBE");
  if (path == nullptr) throw std::runtime_error("REPORT_PROBE is not set");
  return path;
}

// The probe program on a pseudo-terminal, run in `dir`.
RunResult runProbeOnTerminal(const TempDir& dir, const std::vector<std::string>& args,
                             const std::vector<std::string>& typed) {
  RunOptions options;
  options.cwd = dir.path();
  options.timeoutSeconds = 20;
  return runOnTerminal(probePath(), args, typed, options);
}

// On a terminal the typed answer is echoed and its line end closes the question's line. After a
// file name no further CR LF is therefore expected before STOP_END, whereas in the pipe rows
// nothing is echoed and the line is still open.
TEST(Devices, OnATerminalTheConsoleShowsTheQuestionAndTheReport) {
  struct TerminalCase {
    const char* what;
    std::vector<std::string> args;
    std::vector<std::string> typed;
    std::string out;
    std::string file;
  };
  // Typed lines come back as the terminal's echo, its line end a bare LF here.
  const TerminalCase cases[] = {
      {"CON as the argument", {"CON"}, {}, PROMPT + "\r\n" + REPORT_ON_TERMINAL + STOP_END, ""},
      {"con as the answer", {}, {"con\n"},
       PROMPT + "\r\n" + QUESTION + "con\n" + "\r\n" + REPORT_ON_TERMINAL + STOP_END, ""},
      {"a file named by the answer", {}, {"out.txt\n"}, PROMPT + "\r\n" + QUESTION + "out.txt\n" + STOP_END,
       "out.txt"},
      {"a file named by the argument", {"out.txt"}, {}, PROMPT + STOP_END, "out.txt"},
  };
  for (const TerminalCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    RunResult run = runProbeOnTerminal(dir, c.args, c.typed);
    expectRun(run, 0, c.out, "");
    // An empty file name marks a report that went to the console, and then the directory has to
    // stay empty: CON must not also make a file of that name.
    if (!c.file.empty()) {
      EXPECT_EQ(readFile(dir.file(c.file)), probeReportFile());
    } else {
      EXPECT_TRUE(entriesOf(dir).empty());
    }
  }
}

struct TwoUnitCase {
  const char* what;
  std::vector<std::string> args;
  std::optional<textio::Error> error;  // none: both are connected
  std::string name;                    // of the unit that cannot be connected
};

// Names that differ only in case count as the same file even where the file system keeps them
// apart, and different paths to one file are recognised too. The null device is the exception and
// may serve several units.
TEST(Connection, AFileCannotBeConnectedToTwoUnits) {
  // Unit 2 connects the first name and unit 11 the second.
  const TwoUnitCase cases[] = {
      {"the same name in another case", {"out.txt", "OUT.TXT"}, Error::alreadyConnected, "OUT.TXT"},
      {"another path to the same file", {"out.txt", "./out.txt"}, Error::alreadyConnected, "./out.txt"},
      {"an absolute path to it", {"out.txt", "ABSOLUTE"}, Error::alreadyConnected, "ABSOLUTE"},
      {"the console twice", {"con", "CON"}, Error::alreadyConnected, "CON"},
      {"USER is the console's own name CON", {"user", "CON"}, Error::alreadyConnected, "CON"},
      {"the same name in another directory", {"out.txt", "sub/out.txt"}, {}, ""},
      {"the null device may be connected twice", {"nul", "NUL"}, {}, ""},
  };
  for (const TwoUnitCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    // Made for all rows, though a single one writes into it, so that the row fails or passes by
    // the connection rule and not for want of a folder.
    std::filesystem::create_directory(dir.file("sub"));
    std::vector<std::string> args = c.args;
    std::string name = c.name;
    // The absolute path is known only once the directory exists, so the placeholder is replaced
    // here, in the argument and in the name expected in the report alike.
    if (args[1] == "ABSOLUTE") args[1] = name = dir.file("out.txt");
    RunResult run = runProbe(dir, {.args = args, .units = 2});
    ASSERT_FALSE(run.timedOut);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.code, c.error ? 1 : 0);
    EXPECT_EQ(run.err, c.error ? ioReport(*c.error, Statement::open, name) : "");
    // Checked after failed runs too: unit 2 was connected and written first, so its report must be
    // complete although unit 11 ended the run with code 1.
    if (args[0] == "out.txt") { EXPECT_EQ(readFile(dir.file("out.txt")), probeReportFile()); }
    if (!c.error && args[1] == "sub/out.txt") { EXPECT_EQ(readFile(dir.file("sub/out.txt")), " unit 11.\r\n"); }
  }
}

// Tries the limit from both sides: 20 units must all work, and with 21 the last one, f21, must be
// refused.
TEST(Connection, TwentyUnitsCanBeConnectedAndNoMore) {
  for (int units : {20, 21}) {
    SCOPED_TRACE(units);
    TempDir dir;
    std::vector<std::string> args;
    for (int i = 1; i <= units; ++i) args.push_back("f" + std::to_string(i));
    RunResult run = runProbe(dir, {.args = args, .units = units});
    ASSERT_FALSE(run.timedOut);
    if (units == 20) {
      EXPECT_EQ(run.code, 0);
      EXPECT_EQ(run.err, "");
    } else {
      EXPECT_EQ(run.code, 1);
      EXPECT_EQ(run.err, ioReport(Error::tooManyUnits, Statement::open, "f21"));
    }
    EXPECT_EQ(readFile(dir.file("f1")), probeReportFile());
    // Runs to 20 in both rounds, so it also checks that the refused 21st unit costs the earlier
    // ones none of their content. File f1 belongs to unit 2 and the numbering jumps after it: f2
    // is unit 11 and f20 is unit 29.
    for (int i = 2; i <= 20; ++i) {
      int unit = FIRST_EXTRA_UNIT + i - 2;
      EXPECT_EQ(readFile(dir.file("f" + std::to_string(i))), " unit " + std::to_string(unit) + ".\r\n");
    }
  }
}

// Everything under a directory, each entry with its kind, size and last
// change: a file made anywhere in it, or a folder written to, shows.
std::map<std::string, std::string> treeOf(const TempDir& dir) {
  std::map<std::string, std::string> tree;
  // Uses lstat, so a link is recorded as itself and not as its target. A path that cannot be
  // examined is left out of the map.
  auto note = [&](const std::filesystem::path& path) {
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0) return;
    tree[std::filesystem::relative(path, dir.path()).string()] =
        std::to_string(info.st_mode) + " " + std::to_string(info.st_size) + " " +
        std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec);
  };
  // The directory itself is recorded as well: creating and then deleting a file changes its
  // modification time, so even a file that is gone by the end of the run shows up.
  note(dir.path());
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) note(entry.path());
  return tree;
}

// "DIR" at the start of a name stands for the directory of the run.
std::string inDir(const std::string& name, const TempDir& dir) {
  // Drops the three letters but keeps the slash: DIR/x becomes the directory's path followed by
  // /x. Names without the prefix pass unchanged.
  return name.starts_with("DIR/") ? dir.path() + name.substr(3) : name;
}

// The folders are created in the order listed, one level at a time, so a parent has to stand
// before the folder inside it.
struct LongNameCase {
  const char* what;
  std::vector<std::string> args;
  std::string input;
  std::vector<std::string> folders;  // made before the run
  std::string shown;                 // the name in the report, before its first 80 bytes are taken
  std::string out;
};

// A name is never cut into another path: one longer than the bytes that count
// ends the run before anything is opened, created or asked again.
TEST(Connection, ANameLongerThanTheBytesThatCountIsRefusedBeforeAnythingIsOpened) {
  const std::string a79(79, 'a'), a80(80, 'a'), a81(81, 'a');
  const std::string f70(70, 'f');  // a folder name of 70 bytes
  const std::string asked = PROMPT + "\r\n" + QUESTION + "\r\n";
  // The limits count differently by source. An argument is trimmed first and may have 80 bytes. A
  // piped answer has 81, with its leading blanks included: two blanks and 80 letters make 82, so
  // 81 bytes hold the blanks and 79 letters, which is the name shown. Bytes past the limit are
  // harmless only when blank, so a letter after blanks still refuses the name.
  const LongNameCase cases[] = {
      {"an argument of 81 bytes", {a81}, "", {}, a81, PROMPT + "\r\n"},
      {"a 70-byte folder that exists, then /report.rep: the cut would name a file in the parent",
       {"DIR/" + f70 + "/report.rep"}, "", {f70}, "DIR/" + f70 + "/report.rep", PROMPT + "\r\n"},
      {"the same name when the 70-byte folder does not exist", {"DIR/" + f70 + "/report.rep"}, "", {},
       "DIR/" + f70 + "/report.rep", PROMPT + "\r\n"},
      {"a relative name, the cut falling in the file name of an existing folder",
       {"parentfolder/" + f70 + "/report.rep"}, "", {"parentfolder", "parentfolder/" + f70},
       "parentfolder/" + f70 + "/report.rep", PROMPT + "\r\n"},
      {"a folder that does not exist: the cut name's folder does not exist either",
       {"nothere/" + f70 + "/report.rep"}, "", {}, "nothere/" + f70 + "/report.rep", PROMPT + "\r\n"},
      {"blanks around a long name", {"  " + a81 + "  "}, "", {}, a81, PROMPT + "\r\n"},
      {"the report drops the blanks that end its 80 bytes", {a79 + " bc"}, "", {}, a79, PROMPT + "\r\n"},
      {"a long name on a device's base name", {"nul." + a80}, "", {}, "nul." + a80, PROMPT + "\r\n"},
      {"a typed answer of 82 bytes from a pipe", {}, a81 + "b\n", {}, a81, asked},
      {"a typed answer whose name goes on after blanks", {}, a81 + "   x\n", {}, a81, asked},
      {"the typed answer counts the blanks before its name", {}, "  " + a80 + "\n", {}, a79, asked},
      {"a long typed answer after a blank argument", {"   "}, a80 + a80 + "\n", {}, a80, PROMPT + QUESTION + "\r\n"},
  };
  for (const LongNameCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    for (const std::string& folder : c.folders) std::filesystem::create_directory(dir.file(folder));
    std::vector<std::string> args;
    for (const std::string& arg : c.args) args.push_back(inDir(arg, dir));
    // Taken after the folders are made and before the run, so that any difference at the end is
    // the work of the run.
    const std::map<std::string, std::string> before = treeOf(dir);
    RunResult run = runProbe(dir, {.args = args, .input = c.input});
    ASSERT_FALSE(run.timedOut);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, c.out);
    // The cut follows the replacement of DIR because the length of the directory's path decides
    // which bytes are among the first 80. Blanks left at the end of the cut are dropped: 79
    // letters, a blank and bc are shown as the 79 letters alone.
    std::string shown = inDir(c.shown, dir).substr(0, 80);
    while (shown.ends_with(' ')) shown.pop_back();
    EXPECT_EQ(run.err, ioReport(Error::fileNotFound, Statement::open, shown));
    EXPECT_EQ(treeOf(dir), before);
  }
}

TEST(Connection, OnATerminalAnAnswerMustEndWithinTheRead) {
  // The keyboard gives the answer in one read of 81 bytes: 80 and the line end.
  struct TerminalCase {
    const char* what;
    std::string typed;
    std::string file;   // the report file made, if any
    std::string shown;  // else the name in the report
  };
  const std::string a79(79, 'a'), a80(80, 'a'), a81(81, 'a');
  // The line end has to fit into the 81 bytes too, so the 81-byte answer that a pipe may give is
  // refused here. In the last row two blanks, 79 letters and the line end make 82 bytes: the name
  // is short enough, but the line end falls outside the read.
  const TerminalCase cases[] = {
      {"80 bytes and the line end fill the read", a80 + "\n", a80, ""},
      {"81 bytes do not end within the read", a81 + "\n", "", a80},
      {"a much longer answer", a80 + a80 + a80 + "\n", "", a80},
      {"blanks before the name count towards the read", "  " + a79 + "\n", "", a79},
  };
  for (const TerminalCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    RunResult run = runProbeOnTerminal(dir, {}, {c.typed});
    ASSERT_FALSE(run.timedOut);
    EXPECT_TRUE(run.exited);
    // The terminal echoes the typed line, its line end a bare LF here.
    const std::string asked = PROMPT + "\r\n" + QUESTION + c.typed;
    // Up to the echoed answer both outcomes look the same. After it an accepted name leads to the
    // stop message, and a refused one just ends the line once more, with no second question.
    if (!c.file.empty()) {
      EXPECT_EQ(run.code, 0);
      EXPECT_EQ(run.err, "");
      EXPECT_EQ(run.out, asked + STOP_END);
      EXPECT_EQ(entriesOf(dir), std::set<std::string>{c.file});
      EXPECT_EQ(readFile(dir.file(c.file)), probeReportFile());
    } else {
      EXPECT_EQ(run.code, 1);
      EXPECT_EQ(run.out, asked + "\r\n");
      EXPECT_EQ(run.err, ioReport(Error::fileNotFound, Statement::open, c.shown));
      EXPECT_TRUE(entriesOf(dir).empty());
    }
  }
}

// Both programs, as the fault was met: the report named in a 70-byte folder.
// The run ends as one whose report folder does not exist, and nothing is made.
TEST(Connection, BothProgramsRefuseALongReportNameWithoutWritingAnything) {
  struct ProgramCase {
    std::string path;
    std::string input;
  };
  // Each input is complete for its program, so the run gets past its parameters and fails only
  // when it opens the report.
  const ProgramCase programs[] = {{mtforwardPath(), "2\n100 10\n1000\n"}, {colecolePath(), "100 0.5 0.5 1\n"}};
  const std::string f70(70, 'f');
  for (const ProgramCase& program : programs) {
    SCOPED_TRACE(program.path);
    TempDir dir;
    std::filesystem::create_directory(dir.file(f70));
    RunOptions options;
    options.cwd = dir.path();
    // This run supplies the expected console output, so the test needs no copy of either program's
    // screens. It is also checked to have failed with code 1, since a successful run would be no
    // measure for the refusal.
    const RunResult missing = runProgram(program.path, {"nothere/report.rep"}, program.input, options);
    ASSERT_EQ(missing.code, 1);
    // Taken after the first run, so nothing that run may have changed is charged to the second.
    const std::map<std::string, std::string> before = treeOf(dir);
    // The folder's 70 bytes and the 11 of /report.rep already make 81, so the name exceeds 80
    // bytes however short the temporary directory's path is.
    const std::string name = dir.file(f70) + "/report.rep";
    RunResult run = runProgram(program.path, {name}, program.input, options);
    ASSERT_FALSE(run.timedOut);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, missing.out);
    EXPECT_EQ(run.err, ioReport(Error::fileNotFound, Statement::open, name.substr(0, 80)));
    EXPECT_EQ(treeOf(dir), before);
  }
}

}  // namespace
