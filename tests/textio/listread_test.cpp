// tests/textio/listread_test.cpp — the free-form input statement and the
// console input lines, read from piped standard input in a child process.
#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/error_reports.h"
#include "tests/support/process.h"
#include "textio/console.h"
#include "textio/listread.h"
#include "textio/inputlines.h"
#include "textio/run.h"
#include "textio/units.h"

namespace {

using testsupport::childPrint;
using testsupport::expectRun;
using testsupport::ioReport;
using testsupport::RunResult;
using testsupport::runInChild;
using textio::Error;
using textio::Statement;

// Every variable starts here, so that a value left unchanged shows.
constexpr std::int32_t INT_BEFORE = -7;
constexpr float REAL_BEFORE = -7.5f;

// A forked child keeps every descriptor of the test process, among them the
// writing end of its own standard input: close them all, or the input never ends.
void closeInheritedHandles() {
  for (int fd = 3; fd < 1024; ++fd) ::close(fd);
}

std::string printed(std::int32_t value) { return std::to_string(value); }
std::string printed(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));  // nine digits tell any two singles apart
  return text;
}

// The storage of one statement's items. `items` names them in order: i an
// integer variable, r a real one, I<n> and R<n> array sections of n elements.
struct Storage {
  std::vector<std::vector<std::int32_t>> ints;
  std::vector<std::vector<float>> reals;
  std::vector<bool> isSection;
  std::vector<char> kinds;

  explicit Storage(std::string_view items) {
    for (std::size_t i = 0; i < items.size();) {
      char kind = items[i++];
      std::size_t count = 1;
      bool section = kind == 'I' || kind == 'R';
      if (section) {
        count = 0;
        while (i < items.size() && items[i] >= '0' && items[i] <= '9') count = count * 10 + static_cast<std::size_t>(items[i++] - '0');
      }
      kinds.push_back(kind);
      isSection.push_back(section);
      ints.emplace_back(kind == 'i' || kind == 'I' ? count : 0, INT_BEFORE);
      reals.emplace_back(kind == 'r' || kind == 'R' ? count : 0, REAL_BEFORE);
    }
  }

  void read() {
    std::vector<textio::ReadItem> list;
    for (std::size_t k = 0; k < kinds.size(); ++k) {
      switch (kinds[k]) {
        case 'i': list.emplace_back(ints[k].data()); break;
        case 'r': list.emplace_back(reals[k].data()); break;
        case 'I': list.emplace_back(std::span<std::int32_t>(ints[k])); break;
        default: list.emplace_back(std::span<float>(reals[k])); break;
      }
    }
    // listRead takes an initializer list: spell out the lengths the table uses.
    switch (list.size()) {
      case 0: textio::listRead({}); break;
      case 1: textio::listRead({list[0]}); break;
      case 2: textio::listRead({list[0], list[1]}); break;
      case 3: textio::listRead({list[0], list[1], list[2]}); break;
      case 4: textio::listRead({list[0], list[1], list[2], list[3]}); break;
      default: ADD_FAILURE() << "too many items"; break;
    }
  }

  std::string values() const {
    std::string text;
    for (std::size_t k = 0; k < kinds.size(); ++k) {
      for (std::int32_t v : ints[k]) text += (text.empty() ? "" : " ") + printed(v);
      for (float v : reals[k]) text += (text.empty() ? "" : " ") + printed(v);
    }
    return text;
  }
};

// Statements separated by '|'. After each one the child prints its values
// and ";"; a run that fails prints the statements finished before.
void runStatements(std::string_view statements) {
  textio::startConsole(0, nullptr);
  for (;;) {
    std::size_t bar = statements.find('|');
    Storage storage(statements.substr(0, bar));
    storage.read();
    childPrint(storage.values() + ";");
    if (bar == std::string_view::npos) return;
    statements.remove_prefix(bar + 1);
  }
}

// How the bytes reach the reader: all at once (a read takes as many lines as
// fit), or one byte per read.
enum class Delivery { whole, byteByByte };

void waitForWholeInput(std::size_t size) {
  for (int tries = 0; tries < 5000; ++tries) {
    int ready = 0;
    if (::ioctl(0, FIONREAD, &ready) != 0 || static_cast<std::size_t>(ready) >= size) return;
    ::usleep(1000);
  }
}

// Puts a pipe on standard input that a writer process fills one byte at a
// time, each only after the reader has taken the one before.
void deliverByteByByte(std::string_view input) {
  int fds[2];
  if (::pipe(fds) != 0) ::_exit(90);
  pid_t writer = ::fork();
  if (writer == 0) {
    ::close(fds[0]);
    ::close(0);
    ::close(1);
    ::close(2);
    for (char byte : input) {
      if (::write(fds[1], &byte, 1) != 1) ::_exit(0);
      for (;;) {
        int left = 0;
        if (::ioctl(fds[1], FIONREAD, &left) != 0 || left == 0) break;
        pollfd end{fds[1], POLLOUT, 0};
        ::poll(&end, 1, 1);
        if ((end.revents & POLLERR) != 0) ::_exit(0);  // the reader has gone
      }
    }
    ::_exit(0);
  }
  ::close(fds[1]);
  ::dup2(fds[0], 0);
  ::close(fds[0]);
}

RunResult readStatements(const std::string& input, std::string_view statements, Delivery delivery) {
  if (delivery == Delivery::whole)
    return runInChild(input, [&] {
      closeInheritedHandles();
      waitForWholeInput(input.size());
      runStatements(statements);
    });
  return runInChild("", [&] {
    closeInheritedHandles();
    deliverByteByByte(input);
    runStatements(statements);
  });
}

struct Case {
  std::string input;
  std::string_view statements;
  std::string_view values;           // printed after each statement finished
  std::optional<textio::Error> error;  // none: the statements end normally
  std::string_view rule;
};

std::string repeated(char c, std::size_t count) { return std::string(count, c); }

std::vector<Case> grammarCases() {
  return {
      // The typed lines of the dialog and their effect. The number rows among
      // them show that each token goes through the converters, whose own
      // rules are tested on plain strings.
      {"3\n", "i", "3;", {}, "one integer"},
      {"3 4\n5\n", "i|i", "3;5;", {}, "nothing more is read from the line of a value"},
      {"100 10,1000\n", "rrr", "100 10 1000;", {}, "blank and comma separate"},
      {"100,10,1000\n", "rrr", "100 10 1000;", {}, "commas separate"},
      {"100 , 10 , 1000\n", "rrr", "100 10 1000;", {}, "a comma after blanks is one separator"},
      {"100\n10\n1000\n", "rrr", "100 10 1000;", {}, "values on three lines"},
      {"100,\n10,\n1000,\n5\n", "rrr|r", "100 10 1000;5;", {}, "a line end after a comma is no null"},
      {"1,,3\n", "rrr", "1 -7.5 3;", {}, "two commas make a null"},
      {",5\n", "rr", "-7.5 5;", {}, "a comma first makes a null"},
      {"5\n,6\n", "ii", "5 6;", {}, "a line end counts as a blank before a comma"},
      {"3*2.5\n", "rrr", "2.5 2.5 2.5;", {}, "repeat count"},
      {"100/\n", "rrr", "100 -7.5 -7.5;", {}, "slash ends the list"},
      {"100/ 7\n8\n", "rrr|r", "100 -7.5 -7.5;8;", {}, "the line after a slash is dropped"},
      {"5 6\n", "i", "5;", {}, "the rest of the line is discarded"},
      {"16#A\n", "i", "10;", {}, "radix form"},
      {"1.5\n", "i", "", Error::invalidInteger, "a point in an integer"},
      {"abc\n", "r", "", Error::invalidReal, "letters for a real"},
      {"abc\n", "i", "", Error::invalidInteger, "letters for an integer"},
      {"1E\n", "r", "", Error::invalidReal, "an exponent letter without digits"},
      {"3.5E38\n", "r", "", Error::realOverflow, "beyond the largest single"},
      {"0*4\n", "r", "", Error::repeatCountBelowOne, "a repeat count of zero"},
      {"3* 7\n", "iiii", "-7 -7 -7 7;", {}, "a count followed by a blank repeats a null"},
      {"\n   \n\t\n  42\n", "i", "42;", {}, "empty and blank lines are skipped"},

      // Token lengths: the work area of a token.
      {repeated('0', 259) + "5\n", "i", "5;", {}, "an integer of 260 bytes"},
      {repeated('0', 260) + "5\n", "i", "", Error::invalidInteger, "an integer past the 260-byte work area"},
      {repeated('0', 300) + "5\n", "r", "", Error::invalidReal, "a real past the work area"},

      // Quoted and parenthesised tokens.
      {"a'b\n", "i", "", Error::invalidInteger, "an apostrophe inside a token is a byte of it"},
      {"'abc'\n", "i", "", Error::textForNumber, "quoted text for an integer"},
      {"'it''s' 5\n", "r", "", Error::textForNumber, "a doubled apostrophe"},
      {"'a\nb'\n", "i", "", Error::textForNumber, "a line end inside quotes"},
      {"'abc\n", "i", "", Error::endOfFile, "the error comes when the token ends, which it never does"},
      {"(1,2)\n", "r", "", Error::textForNumber, "a parenthesised pair"},
      {"(1,\n2) 5\n", "r", "", Error::textForNumber, "a pair over two lines"},
      {"2*'x'\n", "rr", "", Error::textForNumber, "a repeated quoted value"},
      {"5 'x'\n", "i", "5;", {}, "quoted text in the discarded rest"},

      // Repeat counts.
      {"2*,5\n", "rrr", "-7.5 -7.5 5;", {}, "a count before a comma repeats a null"},
      {"2*5\n", "ir", "5 5;", {}, "the repeated token is converted for each item"},
      {"2*5 6\n", "iii", "5 5 6;", {}, "the next value after the repetitions"},
      {"3*\n9\n", "iiii", "-7 -7 -7 9;", {}, "a count at the line end"},
      {"5*1\n2\n", "ii|i", "1 1;2;", {}, "left-over repetitions are dropped"},
      {"65535*1\n", "rr", "1 1;", {}, "the largest count"},
      {"70000*1\n", "rr", "", Error::integerOverflow, "a count too large for the counter"},
      {"2*3*4\n", "rrr", "", Error::twoRepeatCounts, "two counts"},
      {"*4\n", "r", "", Error::repeatCountBelowOne, "an empty count"},
      {"-1*4\n", "r", "", Error::repeatCountBelowOne, "a negative count"},
      {"1.5*4\n", "r", "", Error::invalidInteger, "a count is an integer"},

      // Slash.
      {"/\n", "rr", "-7.5 -7.5;", {}, "a slash first"},
      {"1,/\n", "rrr", "1 -7.5 -7.5;", {}, "a null before the slash"},
      {"2*7/\n", "rrr", "7 7 -7.5;", {}, "repetitions outlast the slash"},

      // Lines: ends, statements, end of input.
      {"1\r\n2\r\n", "i|i", "1;2;", {}, "CR LF line ends"},
      {"1\r2\n3\n", "ii", "1 3;", {}, "nothing after a CR is looked at"},
      {"1\n2\n3\n", "i|i|i", "1;2;3;", {}, "lines read together go to their own statements"},
      {"1 9 9\n2\n", "i|i", "1;2;", {}, "the next statement starts on the next line"},
      {"1\nignored 99\n3\n", "i|R0|i", "1;;3;", {}, "a statement with no items takes one line"},
      {"1\n\n3\n", "i||i", "1;;3;", {}, "an empty line will do"},
      {"5 6\n7\n", "|i", ";7;", {}, "a statement with no items first"},
      {"5\n", "i|R0", "5;;", {}, "no items at the end of input"},
      {"7", "i", "7;", {}, "a last line without LF"},
      {"1\n2", "i|i", "1;2;", {}, "the line end is supplied only at the end"},
      {"1 2\n", "iii", "", Error::endOfFile, "end of input in the middle of a statement"},
      {"1\n", "i|i", "1;", Error::endOfFile, "end of input before a statement"},
      {"", "i", "", Error::endOfFile, "no input at all"},
      {repeated(' ', 130) + "12345\n", "i", "12345;", {}, "a value across two reads"},
      {"7" + repeated(' ', 298) + "8\n9\n", "i|i", "7;9;", {}, "a discarded rest longer than a read"},
      {repeated(' ', 300) + "5 6\n", "ii", "5 6;", {}, "values beyond the first read of a line"},

      // Ctrl-Z and NUL.
      {"\x1A\n", "i", "", Error::endOfFile, "Ctrl-Z at the start of a line"},
      {"1\n\x1A" "5\n", "i|i", "1;", Error::endOfFile, "Ctrl-Z at the start of a later line"},
      {"1\n5\x1A\r\n", "i|i", "1;", Error::endOfFile, "a line ending in Ctrl-Z CR LF is the end"},
      {"3\n\x1A", "i|i", "3;", Error::endOfFile, "a file ends at its Ctrl-Z"},
      {"3\x1A", "i", "3;", {}, "trailing Ctrl-Z is dropped"},
      {std::string("3\n\0\0", 4), "i|i", "3;", Error::endOfFile, "trailing NUL bytes are dropped"},
      {std::string("3\0", 2), "i", "3;", {}, "a NUL after the last value"},
      {"1 \x1A 2\n", "iii", "", Error::invalidInteger, "Ctrl-Z inside a line is a byte of a token"},
  };
}

void checkCase(const Case& c, Delivery delivery) {
  RunResult run = readStatements(c.input, c.statements, delivery);
  if (c.error)
    expectRun(run, 1, c.values, ioReport(*c.error, Statement::read));
  else
    expectRun(run, 0, c.values, "");
}

TEST(ListRead, GrammarAndErrors) {
  for (const Case& c : grammarCases()) {
    SCOPED_TRACE(std::string(c.rule) + " — input \"" + c.input.substr(0, 40) + "\"");
    checkCase(c, Delivery::whole);
  }
}

// The same statements, read one byte per system read: where the reads end
// must change nothing.
TEST(ListRead, GrammarAndErrorsOneBytePerRead) {
  for (const Case& c : grammarCases()) {
    SCOPED_TRACE(std::string(c.rule) + " — input \"" + c.input.substr(0, 40) + "\"");
    checkCase(c, Delivery::byteByByte);
  }
}

// The shared console unit's open line, played on the input unit: the prompt
// left the line open, so the statement ends it before reading, and finishing
// an input line closes it.
TEST(ListRead, OpenLineOfTheConsole) {
  struct LineCase {
    std::string_view input;
    bool recordBegun;
    std::string_view out;
    std::string_view rule;
  };
  const LineCase cases[] = {
      {"5\n", false, "\r\n5 open=0", "a line end ends the line"},
      {"5,6\n", false, "\r\n5 open=0", "the rest of the line is discarded"},
      {"5/\n", false, "\r\n5 open=0", "a slash"},
      {"5\n", true, "5 open=0", "a record under way gets no line end"},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.rule);
    RunResult run = runInChild(std::string(c.input), [&] {
      closeInheritedHandles();
      textio::startConsole(0, nullptr);
      textio::consoleInput().lineOpen = true;
      textio::consoleInput().recordBegun = c.recordBegun;
      std::int32_t value = INT_BEFORE;
      textio::listRead({&value});
      childPrint(printed(value) + " open=" + (textio::consoleInput().lineOpen ? "1" : "0"));
    });
    expectRun(run, 0, c.out, "");
  }
}

// The file-name answer comes from the same input as the values before it.
TEST(ReadNameLine, SharesTheInputWithListRead) {
  auto run = [](const std::string& input, std::size_t capacity, bool readValueAfter) {
    return runInChild(input, [=] {
      closeInheritedHandles();
      waitForWholeInput(input.size());
      textio::startConsole(0, nullptr);
      textio::consoleInput().lineOpen = true;
      std::int32_t value = INT_BEFORE;
      textio::listRead({&value});
      textio::consoleInput().lineOpen = true;
      char name[200];
      std::size_t length = textio::readNameLine(textio::consoleInput(), name, capacity, "REPORT");
      std::string text = printed(value) + " [" + std::string(name, length) + "] open=" +
                         (textio::consoleInput().lineOpen ? "1" : "0");
      if (readValueAfter) {
        textio::listRead({&value});
        text += " " + printed(value);
      }
      childPrint(text);
    });
  };
  struct Answer {
    std::string input;
    std::size_t capacity;
    bool valueAfter;
    std::string out;
    std::string_view rule;
  };
  const Answer answers[] = {
      {"2\n  out.txt  \n3\n", 81, true, "2 [  out.txt  ] open=1 3", "blanks are the caller's to trim"},
      {"2\nname\r\n3\n", 81, true, "2 [name] open=1 3", "CR LF ends the name"},
      {"2\n\n3\n", 81, true, "2 [] open=1 3", "an empty answer"},
      {"2\nlast", 81, false, "2 [last] open=1", "a last line without LF"},
      {"2\n" + repeated('a', 200) + "\n3\n", 81, true, "2 [" + repeated('a', 81) + "] open=1 3", "the rest of a long line is skipped"},
  };
  for (const Answer& a : answers) {
    SCOPED_TRACE(a.rule);
    // The first statement ends the line the test left open. The name leaves
    // it open, so a statement after it ends the line once more.
    const std::string out = std::string(a.valueAfter ? "\r\n\r\n" : "\r\n") + a.out;
    expectRun(run(a.input, a.capacity, a.valueAfter), 0, out, "");
  }
}

TEST(ReadNameLine, EndOfInputIsAnOpenError) {
  const std::string inputs[] = {"", "\x1A\r\n", "\x1A"};
  for (const std::string& input : inputs) {
    RunResult run = runInChild(input, [] {
      closeInheritedHandles();
      textio::startConsole(0, nullptr);
      char name[81];
      textio::readNameLine(textio::consoleInput(), name, sizeof name, "REPORT");
      childPrint("returned");
    });
    expectRun(run, 1, "", ioReport(Error::endOfFile, Statement::open, "REPORT"));
  }
}

// Enormous input: read in constant memory. The reader is a process of its
// own, fed through a pipe, and its peak resident size is compared with its
// parent's; the input never exists as a whole anywhere.
struct Huge {
  char fill;
  std::size_t count;
  std::string_view tail;
  char kind;  // 'i' or 'r'
  std::string_view out;
  std::optional<textio::Error> error;
  std::string_view rule;
};

constexpr std::size_t FIFTY_MB = 50u << 20;
constexpr long ALLOWED_GROWTH_KB = 16 << 10;

TEST(ListRead, EnormousInputInConstantMemory) {
  const Huge cases[] = {
      {'\n', FIFTY_MB, "42\n", 'i', "42", {}, "50 MB of empty lines"},
      {' ', FIFTY_MB, "42\n", 'i', "42", {}, "one line of 50 MB of blanks"},
      {'1', FIFTY_MB, "\n", 'i', "", Error::invalidInteger, "one integer token of 50 MB"},
      {'1', FIFTY_MB, "\n", 'r', "", Error::invalidReal, "one real token of 50 MB"},
  };
  for (const Huge& c : cases) {
    SCOPED_TRACE(c.rule);
    testsupport::RunOptions options;
    options.timeoutSeconds = 300;
    RunResult run = runInChild(
        "",
        [&] {
          closeInheritedHandles();
          ::signal(SIGPIPE, SIG_IGN);  // a reader that stopped early ends the writing
          int fds[2];
          if (::pipe(fds) != 0) ::_exit(90);
          rusage own{};
          ::getrusage(RUSAGE_SELF, &own);
          pid_t reader = ::fork();
          if (reader == 0) {
            ::close(fds[1]);
            ::dup2(fds[0], 0);
            ::close(fds[0]);
            textio::startConsole(0, nullptr);
            std::int32_t i = INT_BEFORE;
            float r = REAL_BEFORE;
            if (c.kind == 'i')
              textio::listRead({&i});
            else
              textio::listRead({&r});
            childPrint(c.kind == 'i' ? printed(i) : printed(r));
            ::_exit(0);
          }
          ::close(fds[0]);
          static char chunk[1 << 16];
          std::memset(chunk, c.fill, sizeof chunk);
          bool readerGone = false;
          for (std::size_t left = c.count; left > 0 && !readerGone;) {
            std::size_t n = std::min(left, sizeof chunk);
            ssize_t put = ::write(fds[1], chunk, n);
            if (put <= 0) readerGone = true;
            else left -= static_cast<std::size_t>(put);
          }
          if (!readerGone && ::write(fds[1], c.tail.data(), c.tail.size()) < 0) readerGone = true;
          ::close(fds[1]);
          int status = 0;
          rusage used{};
          ::wait4(reader, &status, 0, &used);
          long growth = used.ru_maxrss - own.ru_maxrss;
          childPrint(" exit=" + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) +
                     (growth < ALLOWED_GROWTH_KB ? " small" : " grew " + std::to_string(growth) + " kB"));
        },
        options);
    expectRun(run, 0, std::string(c.out) + " exit=" + (c.error ? "1" : "0") + " small",
              c.error ? ioReport(*c.error, Statement::read) : "");
  }
}

}  // namespace
