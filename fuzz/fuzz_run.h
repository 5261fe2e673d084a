// fuzz/fuzz_run.h — one run of library code as a program would make it: a
// fresh console, the program's floating-point control word, and an end of
// the process caught and checked.
#pragma once

#include <cstdint>
#include <string>

#include "fuzz/fuzz_check.h"
#include "fuzz/platform_fuzz.h"
#include "textio/end.h"
#include "textio/run.h"
#include "textio/units.h"
#include "textio/platform.h"

namespace fuzzrun {

// The fuzzer's input taken a byte at a time; zeros once it is used up.
struct Bytes {
  const std::uint8_t* at;
  std::size_t left;
  std::uint8_t next() {
    if (left == 0) return 0;
    --left;
    return *at++;
  }
};

// The control word the programs run under: invalid operation, division by
// zero and overflow trap.
constexpr std::uint16_t PROGRAM_CONTROL_WORD = 0x1332;
// The unit's own start-up word, everything masked, for the targets' own checks.
constexpr std::uint16_t QUIET_CONTROL_WORD = 0x037F;

// Runs `body` on the console `console` with the command line `argv`, then the
// plain end of the run; gives the exit code. `body` may end the run itself.
template <class Body>
int run(const fuzzplatform::Console& console, int argc, char** argv, Body&& body) {
  fuzzplatform::reset(console);
  textio::beginRun();
  textio::startConsole(argc, argv);
  textio::platform::clearFloatingPointExceptions();
  textio::platform::setControlWord(PROGRAM_CONTROL_WORD);
  int code = -1;
  try {
    body();
    textio::endRun();
  } catch (const fuzzplatform::ProcessExit& exit) {
    code = exit.code;
  }
  textio::platform::clearFloatingPointExceptions();
  textio::platform::setControlWord(QUIET_CONTROL_WORD);
  fuzzcheck::context() += "\nexit code: " + std::to_string(code) +
                          "\nstdout: " + fuzzcheck::escaped(fuzzplatform::standardOutput().substr(0, 2000)) +
                          "\nstderr: " + fuzzcheck::escaped(fuzzplatform::standardError());
  FUZZ_CHECK(code >= 0, "the run ended without passing through the end of the process");
  FUZZ_CHECK(fuzzplatform::openFileHandles() == 0, "a file handle is still open after the end");
  return code;
}

}  // namespace fuzzrun
