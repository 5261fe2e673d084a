// fuzz/platform_fuzz.h — the in-memory platform the fuzz targets link instead of
// the real one: scripted console bytes, captured output, files in memory, and an
// end of the process that comes back to the caller as an exception.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "textio/platform.h"

namespace fuzzplatform {

// What exitProcess throws instead of ending the process.
struct ProcessExit {
  int code;
};

// One way standard input lets the reader down, at the `at`-th call of its
// kind (counted from 1 in each run):
//  - readFails: that read gives -1;
//  - lookRefused: that look, and every later one, is unsupported: the pipe can
//    then only be read, as any other input;
//  - lookFails: that look fails;
//  - takeFails: that take fails, taking nothing;
//  - looksStall: from that look on, a look that would wait for the writer
//    with bytes still waiting is stalled instead (a writer that waits for
//    them to be taken);
//  - stalledTakeFails: looks stall so, and the take of the bytes waiting at
//    the first stall fails.
struct InputFailure {
  enum Kind { none, readFails, lookRefused, lookFails, takeFails, looksStall, stalledTakeFails };
  Kind kind = none;
  std::size_t at = 1;
};

struct Console {
  Console(std::string bytes = {}, bool isKeyboard = false,
          textio::platform::InputKind redirectedAs = textio::platform::InputKind::file,
          std::vector<std::size_t> sizes = {})
      : input(std::move(bytes)), keyboard(isKeyboard), redirected(redirectedAs), deliveries(std::move(sizes)) {}

  std::string input;  // the bytes standard input delivers, then end of file
  bool keyboard;      // standard input and output are character devices
  // Otherwise what standard input is: a file (with an offset that can be set
  // back), a pipe (with tee's view of it: the waiting bytes can be copied from
  // its head without taking them), or another kind (plain reads).
  textio::platform::InputKind redirected;
  // The sizes in which the bytes come, in turn, the last one repeating: each
  // read of a file or another kind, each write of a pipe's writer, who writes
  // the next only when the reader waits for more. None: all at once.
  std::vector<std::size_t> deliveries;
  InputFailure failure{};
};

// Starts a fresh run: the console as given, empty output, no files, no failures.
void reset(const Console& console);

// A file that exists before the run, with its old content.
void addFile(const std::string& name, std::string_view content);
// Writes to files fail (disk full) once this many bytes have been stored in them.
void failFileWritesAfter(std::size_t bytes);

const std::string& standardOutput();
const std::string& standardError();
const std::map<std::string, std::string>& files();
// Bytes of standard input not yet delivered.
std::size_t inputLeft();
// Where standard input was left: a file's offset, the bytes taken from a pipe,
// the bytes read from another kind.
std::size_t consumedLength();
// The largest count any single read or look of standard input asked for.
std::size_t largestReadAsked();
// Whether the console's failure came, and whether it came while the run was
// already ending (the end's settling of standard input reports nothing).
bool inputFailureCame();
bool inputFailureCameAtEnd();
// Handles still open besides the standard ones.
int openFileHandles();

}  // namespace fuzzplatform
