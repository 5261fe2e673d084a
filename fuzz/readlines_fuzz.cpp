// fuzz/readlines_fuzz.cpp — the console's input lines on arbitrary bytes from a
// file, a pipe or another kind of standard input, delivered in arbitrary
// pieces: where the pieces end changes nothing, and every run leaves standard
// input just after the last line it used.
//
// The fuzzer's input: byte 0 chooses the kind of standard input (file, pipe,
// another kind, pipe) in its low two bits, and a failure of standard input in
// the others (see FAILURES); byte 1 the number of statements of a first run (1 to 4)
// and of a second one (0 to 3); then one byte per statement; then the number
// of piece sizes (0 to 7: 0 is all at once) and the sizes (a byte each); the
// rest is standard input.
//
// A statement byte: 0 one integer, 1 four reals, 2 two integers, 3 the
// file-name answer (with the byte / 6 odd, and whether the name goes on past
// the bytes kept), 4 no items, 5 an array of 0 to 10 reals (the byte / 6).
//
// Checked, for every kind:
//  - the values, the report and the exit code are those of the same bytes
//    delivered one per read;
// and for a file or a pipe:
//  - where standard input is left is the same too;
//  - it is the end of a line: just after an LF, or where nothing but Ctrl-Z
//    and NUL bytes follows (the end of the input drops them);
//  - the bytes before it alone give the same run: nothing after it was used;
//  - after a normal end, a second run on the rest gives what its statements
//    give when they follow the first run's in one run, and leaves the input
//    where that one run does: nothing was taken that the first run left.
// With a failure, the same bytes are run once more, in the same pieces, and
// that run checked against the one of a byte per read:
//  - a failed read, look or take ends the run with exactly one F6500 report,
//    of READ on CON (of OPEN on the name's unit for the name answer), exit
//    code 1, after the values of the statements that finished before it;
//    one that comes while the run is already ending changes nothing;
//  - a pipe that cannot be looked into is read as another kind of input, and
//    a stalled look takes the bytes waiting: the values, the report and the
//    exit code are the same; after stalls at least the bytes used were taken.
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_run.h"
#include "textio/inputlines.h"
#include "textio/listread.h"
#include "textio/units.h"

namespace {

using fuzzplatform::InputFailure;
using textio::platform::InputKind;

// Bits 2 to 4 of byte 0 choose the failure, bits 5 to 7 the call it comes at.
constexpr InputFailure::Kind FAILURES[] = {
    InputFailure::none,      InputFailure::readFails,  InputFailure::lookRefused,      InputFailure::lookFails,
    InputFailure::takeFails, InputFailure::looksStall, InputFailure::stalledTakeFails, InputFailure::none};
constexpr std::size_t FAILING_CALLS[] = {1, 2, 3, 4, 5, 8, 13, 21};

constexpr std::int32_t INT_BEFORE = -7;  // every variable starts here, so that a null shows
constexpr float REAL_BEFORE = -7.5f;

char programName[] = "mtforward";
char* commandLine[] = {programName, nullptr};

std::string printed(std::int32_t value) { return std::to_string(value); }
std::string printed(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
  return text;
}

// One statement as the programs make them; its values as text.
std::string statement(std::uint8_t code) {
  switch (code % 6) {
    case 0: {
      std::int32_t n = INT_BEFORE;
      textio::listRead({&n});
      return printed(n);
    }
    case 1: {
      float R0 = REAL_BEFORE, m = REAL_BEFORE, c = REAL_BEFORE, tau = REAL_BEFORE;
      textio::listRead({&R0, &m, &c, &tau});
      return printed(R0) + " " + printed(m) + " " + printed(c) + " " + printed(tau);
    }
    case 2: {
      std::int32_t a = INT_BEFORE, b = INT_BEFORE;
      textio::listRead({&a, &b});
      return printed(a) + " " + printed(b);
    }
    case 3: {
      char name[81];
      bool nameGoesOn = false;
      std::size_t length = textio::readNameLine(textio::consoleInput(), name, sizeof name, "NAME",
                                                (code / 6) % 2 != 0 ? &nameGoesOn : nullptr);
      return "[" + std::string(name, length) + "]" + (nameGoesOn ? "+" : "");
    }
    case 4:
      textio::listRead({});
      return "";
    default: {
      float values[10];
      std::span<float> section = std::span<float>(values).first((code / 6u) % 11u);
      for (float& value : section) value = REAL_BEFORE;
      textio::listRead({section});
      std::string text;
      for (float value : section) text += printed(value) + " ";
      return text;
    }
  }
}

struct Outcome {
  std::string values;  // of each statement that finished, each ended by ";"
  std::size_t finished = 0;  // statements
  std::string err;
  int code = -1;
  std::size_t consumed = 0;  // where standard input was left
  bool failureCame = false, failureCameAtEnd = false;
};

std::string shown(const Outcome& o) {
  return "values " + fuzzcheck::escaped(o.values) + ", exit " + std::to_string(o.code) + ", left at " +
         std::to_string(o.consumed) + ", stderr " + fuzzcheck::escaped(o.err);
}

Outcome runStatements(const std::string& input, InputKind kind, const std::vector<std::size_t>& pieces,
                      const std::vector<std::uint8_t>& statements, InputFailure failure = {}) {
  Outcome outcome;
  fuzzplatform::Console console{input, false, kind, pieces};
  console.failure = failure;
  outcome.code = fuzzrun::run(console, 1, commandLine, [&] {
    for (std::uint8_t code : statements) {
      outcome.values += statement(code) + ";";
      ++outcome.finished;
    }
  });
  outcome.err = fuzzplatform::standardError();
  outcome.consumed = fuzzplatform::consumedLength();
  outcome.failureCame = fuzzplatform::inputFailureCame();
  outcome.failureCameAtEnd = fuzzplatform::inputFailureCameAtEnd();
  FUZZ_CHECK(fuzzplatform::largestReadAsked() <= textio::READ_AHEAD, "a read of standard input past its buffer");
  FUZZ_CHECK(fuzzplatform::standardOutput().empty(), "input statements with no prompt wrote output");
  FUZZ_CHECK(outcome.code == 0 || outcome.code == 1, "input statements ended with an exit code other than 0 or 1");
  return outcome;
}

bool sameRun(const Outcome& a, const Outcome& b) { return a.values == b.values && a.err == b.err && a.code == b.code; }

// The run on the same bytes in the same pieces whose standard input lets it
// down, against the run without the failure and the one of a byte per read.
void checkFailedRun(const Outcome& failed, const Outcome& run, const Outcome& byByte, InputFailure failure,
                    const std::vector<std::uint8_t>& statements, std::size_t inputSize) {
  if (!failed.failureCame) {
    FUZZ_CHECK(sameRun(failed, run) && failed.consumed == run.consumed, "a failure that never came changed the run");
    return;
  }
  if (failure.kind == InputFailure::lookRefused) {
    // Read as another kind of input, it is left wherever its reads got to.
    FUZZ_CHECK(sameRun(failed, byByte), "a pipe that could not be looked into gave another run");
    return;
  }
  if (failure.kind == InputFailure::looksStall) {
    FUZZ_CHECK(sameRun(failed, byByte), "a pipe taken from when its look stalled gave another run");
    FUZZ_CHECK(failed.consumed >= byByte.consumed && failed.consumed <= inputSize,
               "a pipe taken from when its look stalled kept bytes the run used");
    return;
  }
  if (failed.failureCameAtEnd) {
    FUZZ_CHECK(sameRun(failed, byByte), "a failure while the run was ending changed its end");
    return;
  }
  std::optional<fuzzcheck::IoReport> report = fuzzcheck::parseIoReport(failed.err);
  FUZZ_CHECK(failed.code == 1 && report && report->code == fuzzcheck::numberOf(textio::Error::consoleReadFailed),
             "a failed read, look or take did not end the run with one F6500 report");
  FUZZ_CHECK(failed.finished < statements.size(), "a failed read, look or take after the last statement was reported");
  const bool nameAnswer = statements[failed.finished] % 6 == 3;
  FUZZ_CHECK(nameAnswer ? report->statement == "OPEN" && report->unit == "NAME"
                        : report->statement == "READ" && report->unit == "CON",
             "the F6500 report names another statement or unit than the one that was reading");
  FUZZ_CHECK(byByte.values.compare(0, failed.values.size(), failed.values) == 0,
             "the statements before a failed read, look or take gave other values");
}

bool onlyPadsFrom(const std::string& input, std::size_t at) {
  for (std::size_t i = at; i < input.size(); ++i)
    if (input[i] != '\x1A' && input[i] != '\0') return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzrun::Bytes bytes{data, size};
  static constexpr InputKind KINDS[] = {InputKind::file, InputKind::pipe, InputKind::other, InputKind::pipe};
  const std::uint8_t kindByte = bytes.next();
  const InputKind kind = KINDS[kindByte % 4];
  const InputFailure failure{FAILURES[(kindByte >> 2) % 8], FAILING_CALLS[kindByte >> 5]};
  const std::uint8_t counts = bytes.next();
  std::vector<std::uint8_t> first, second;
  for (int i = 0, n = 1 + counts % 4; i < n; ++i) first.push_back(bytes.next());
  for (int i = 0, n = (counts / 4) % 4; i < n; ++i) second.push_back(bytes.next());
  std::vector<std::size_t> pieces;
  for (int i = 0, n = bytes.next() % 8; i < n; ++i) pieces.push_back(bytes.next());
  const std::string input(reinterpret_cast<const char*>(bytes.at), bytes.left);

  const char* kindName = kind == InputKind::file ? "file" : kind == InputKind::pipe ? "pipe" : "other";
  std::string about = std::string(kindName) + ", " + std::to_string(pieces.size()) + " piece sizes, input " +
                      fuzzcheck::escaped(input);
  fuzzcheck::context() = about;
  const Outcome run = runStatements(input, kind, pieces, first);
  const Outcome byByte = runStatements(input, kind, {1}, first);
  fuzzcheck::context() = about + "\n in pieces: " + shown(run) + "\n byte by byte: " + shown(byByte);
  FUZZ_CHECK(sameRun(run, byByte), "where the reads end changed the run");
  if (failure.kind != InputFailure::none) {
    const Outcome failed = runStatements(input, kind, pieces, first, failure);
    fuzzcheck::context() = about + "\n failure " + std::to_string(failure.kind) + " at call " +
                           std::to_string(failure.at) + (failed.failureCameAtEnd ? " (came at the end)" : "") +
                           ": " + shown(failed) + "\n without it: " + shown(run) + "\n byte by byte: " + shown(byByte);
    checkFailedRun(failed, run, byByte, failure, first, input.size());
  }
  if (kind == InputKind::other) return 0;  // read ahead and never given back: no place to check
  FUZZ_CHECK(run.consumed == byByte.consumed, "where the reads end changed where the input was left");

  const std::size_t left = run.consumed;
  FUZZ_CHECK(left <= input.size(), "the input was left past its end");
  FUZZ_CHECK(left == 0 || input[left - 1] == '\n' || onlyPadsFrom(input, left), "the input was left inside a line");

  const Outcome prefix = runStatements(input.substr(0, left), InputKind::file, {}, first);
  fuzzcheck::context() = about + "\n whole: " + shown(run) + "\n used part alone: " + shown(prefix);
  FUZZ_CHECK(sameRun(run, prefix) && prefix.consumed == left, "a byte after where the input was left was used");

  if (run.code != 0 || second.empty()) return 0;
  std::vector<std::uint8_t> both = first;
  both.insert(both.end(), second.begin(), second.end());
  const Outcome oneRun = runStatements(input, kind, pieces, both);
  const Outcome nextRun = runStatements(input.substr(left), kind, pieces, second);
  fuzzcheck::context() = about + "\n first run: " + shown(run) + "\n next run on the rest: " + shown(nextRun) +
                         "\n both in one run: " + shown(oneRun);
  FUZZ_CHECK(oneRun.values == run.values + nextRun.values && oneRun.err == nextRun.err && oneRun.code == nextRun.code,
             "the next run did not start where the first run's statements ended");
  FUZZ_CHECK(oneRun.consumed == left + nextRun.consumed, "the next run did not leave the input where one run does");
  return 0;
}
