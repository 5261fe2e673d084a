// textio/end.h — the one way out of the process: the run-time error report of
// an I/O statement, and the end that every way out passes through.
#pragma once

#include <string_view>

#include "textio/errors.h"

namespace textio {

// The statement that is running when an I/O error is reported.
enum class Statement { read, write, open, close };

// The report of an F-number error on standard error: an empty line, the
// number with the statement and the unit's name, then the error's text.
void reportRunTimeError(Error error, Statement statement, std::string_view unitName);
// The report, then endProcess(1).
[[noreturn]] void runTimeError(Error error, Statement statement, std::string_view unitName);

// What the end calls before the process goes: the units register the closing
// of their files and the end of the console's open line, so that this module
// needs to know nothing of them. A handler gives false when a close failed,
// which makes the exit code 1. Registering a handler again changes nothing.
using EndHandler = bool (*)();
void atEnd(EndHandler handler);

// Every end of the process: runs the registered handlers, then exits. A second
// end that comes while the first is still running (a fault or a failed write
// on the way out) exits at once with its own code. Safe in the fault handler.
[[noreturn]] void endProcess(int code);
// True from the start of the end on: a failed write then is no new error.
bool endInProgress();
// No end in progress, as at the start of a process: for a harness that makes
// many runs in one process, with an end that does not exit.
void beginRun();

}  // namespace textio
