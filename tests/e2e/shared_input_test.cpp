// tests/e2e/shared_input_test.cpp — several runs of the built programs from one
// stream of answers, as a script feeds them: `{ prog1; prog2; } < file`, the
// same through a pipe, and from a bash here-document. Each run must get exactly
// its own answers, however the run before it ended: its console output, its
// report, its errors and its exit status are those of the same program given
// only its own answers (a run of its own, through a pipe of its own).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/process.h"

namespace {

using testsupport::RunResult;
using testsupport::TempDir;

// One run of the chain: 'm' mtforward or 'c' colecole, the report's name on
// the command line (empty: asked for, and answered among the answers), and
// the answers it reads.
struct Run {
  char program;
  std::string reportArgument;
  std::string answers;
  std::string reportFile;  // the report's name, however it is given
};

struct Chain {
  const char* what;
  std::vector<Run> runs;
  bool marked = true;  // a last line follows the runs' answers, for `cat` to find untouched
};

const std::string MARK = "left for the next reader\n";

std::string programPath(char program) {
  return program == 'm' ? testsupport::mtforwardPath() : testsupport::colecolePath();
}

// What a run does given only its own answers.
struct Alone {
  std::string out, err, report;
  bool hasReport = false;
  int code = -1;
};

Alone runAlone(const Run& run) {
  TempDir dir;
  testsupport::RunOptions options;
  options.cwd = dir.path();
  std::vector<std::string> args;
  if (!run.reportArgument.empty()) args.push_back(run.reportArgument);
  RunResult result = testsupport::runProgram(programPath(run.program), args, run.answers, options);
  EXPECT_TRUE(result.exited) << "signal " << result.signal;
  Alone alone{result.out, result.err, "", testsupport::fileExists(dir.file(run.reportFile)), result.code};
  if (alone.hasReport) alone.report = testsupport::readFile(dir.file(run.reportFile));
  return alone;
}

enum class Source { file, pipe, hereDocument, longHereDocument };

const char* nameOf(Source source) {
  switch (source) {
    case Source::file: return "{ ...; } < file";
    case Source::pipe: return "cat file | { ...; }";
    case Source::hereDocument: return "a bash here-document (a pipe)";
    case Source::longHereDocument: return "a long bash here-document (a file)";
  }
  return "";
}

// More blank lines than a pipe holds, so that bash keeps the here-document in a file.
const std::string LONG_LEAD = std::string(70000, '\n');

// The chain as one shell command line. The programs are $1 (mtforward) and
// $2 (colecole); run i writes its output to out<i>, err<i> and code<i>; what
// is left of the stream goes to `rest`, and the kind of standard input the
// here-document was to `kind`.
std::string script(const Chain& chain, Source source, const std::string& stream) {
  std::string runs;
  for (std::size_t i = 0; i < chain.runs.size(); ++i) {
    const Run& run = chain.runs[i];
    const std::string n = std::to_string(i + 1);
    runs += std::string(run.program == 'm' ? "\"$1\"" : "\"$2\"") +
            (run.reportArgument.empty() ? "" : " " + run.reportArgument) + " >out" + n + " 2>err" + n +
            "; echo $? >code" + n + "; ";
  }
  const std::string group = "{ " + runs + "cat >rest; }";
  switch (source) {
    case Source::file: return group + " <stream";
    case Source::pipe: return "cat stream | " + group;
    case Source::hereDocument:
    case Source::longHereDocument:
      return "{ if [ -p /dev/stdin ]; then echo pipe; elif [ -f /dev/stdin ]; then echo file; fi >kind; " + runs +
             "cat >rest; } <<'END_OF_ANSWERS'\n" + stream + "END_OF_ANSWERS\n";
  }
  return "";
}

void checkChain(const Chain& chain, Source source) {
  std::vector<Run> runs = chain.runs;
  if (source == Source::longHereDocument) runs[0].answers = LONG_LEAD + runs[0].answers;
  std::string stream;
  for (const Run& run : runs) stream += run.answers;
  if (chain.marked) stream += MARK;

  TempDir dir;
  testsupport::writeFile(dir.file("stream"), stream);
  const bool bash = source == Source::hereDocument || source == Source::longHereDocument;
  testsupport::RunOptions options;
  options.cwd = dir.path();
  options.timeoutSeconds = 60;
  RunResult shell = testsupport::runProgram(bash ? "/bin/bash" : "/bin/sh",
                                            {"-c", script({chain.what, runs, chain.marked}, source, stream), "sh",
                                             testsupport::mtforwardPath(), testsupport::colecolePath()},
                                            "", options);
  ASSERT_FALSE(shell.timedOut);
  ASSERT_EQ(shell.code, 0) << shell.err;
  // bash keeps a here-document that fits in a pipe in a pipe, a longer one in a file.
  if (source == Source::hereDocument) {
    EXPECT_EQ(testsupport::readFile(dir.file("kind")), "pipe\n");
  } else if (source == Source::longHereDocument) {
    EXPECT_EQ(testsupport::readFile(dir.file("kind")), "file\n");
  }

  for (std::size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE("run " + std::to_string(i + 1));
    const std::string n = std::to_string(i + 1);
    const Alone alone = runAlone(runs[i]);
    EXPECT_EQ(testsupport::readFile(dir.file("out" + n)), alone.out);
    EXPECT_EQ(testsupport::readFile(dir.file("err" + n)), alone.err);
    EXPECT_EQ(testsupport::readFile(dir.file("code" + n)), std::to_string(alone.code) + "\n");
    ASSERT_EQ(testsupport::fileExists(dir.file(runs[i].reportFile)), alone.hasReport);
    if (alone.hasReport) {
      EXPECT_EQ(testsupport::readFile(dir.file(runs[i].reportFile)), alone.report);
    }
  }
  EXPECT_EQ(testsupport::readFile(dir.file("rest")), chain.marked ? MARK : "");
}

const std::string TWO_LAYERS = "2\n100 10\n1000\n";
const std::string THREE_LAYERS = "3\n100\n10 1000\n\n500 200\n";
const std::string SPECTRUM = "100 0.5 0.5 1\n";

const std::vector<Chain>& chains() {
  static const std::vector<Chain> all = {
      {"two normal runs",
       {{'m', "first.rep", TWO_LAYERS, "first.rep"}, {'m', "second.rep", THREE_LAYERS, "second.rep"}}},
      {"after an invalid value in the middle of a line",
       {{'m', "first.rep", "2\n100 1x0 10\n", "first.rep"}, {'m', "second.rep", TWO_LAYERS, "second.rep"}}},
      {"after an end of input marked by Ctrl-Z CR LF",
       {{'m', "first.rep", "2\n100 \x1A\r\n", "first.rep"}, {'c', "second.rep", SPECTRUM, "second.rep"}}},
      {"after a floating-point fault (a zero resistivity: divide by 0)",
       {{'m', "first.rep", "2\n0 10\n1000\n", "first.rep"}, {'m', "second.rep", THREE_LAYERS, "second.rep"}}},
      {"both programs, the report names asked and answered from the stream",
       {{'m', "", TWO_LAYERS + "first.rep\n", "first.rep"},
        {'c', "", SPECTRUM + "  second.rep  \n", "second.rep"},
        {'m', "third.rep", "1\n100\n\n", "third.rep"}}},
      {"after the end of the input: the next run finds it too",
       {{'m', "first.rep", "2\n100\n", "first.rep"}, {'c', "second.rep", "", "second.rep"}},
       false},
  };
  return all;
}

TEST(SharedInput, EachRunTakesExactlyItsOwnAnswers) {
  for (Source source : {Source::file, Source::pipe, Source::hereDocument}) {
    for (const Chain& chain : chains()) {
      SCOPED_TRACE(std::string(chain.what) + ", from " + nameOf(source));
      checkChain(chain, source);
    }
  }
}

TEST(SharedInput, ALongHereDocumentKeptInAFile) {
  for (const Chain& chain : chains()) {
    SCOPED_TRACE(std::string(chain.what) + ", from " + nameOf(Source::longHereDocument));
    checkChain(chain, Source::longHereDocument);
  }
}

}  // namespace
