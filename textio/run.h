// textio/run.h — the run as a program sees it: its start-up and its own ends.
// Every failure inside the library ends the run by itself (textio/end.h).
#pragma once

#include <string_view>

namespace textio {

// Before the program's first statement: records the command line, makes the
// console units, has a reader that went away give a write error, and starts
// the floating-point unit (without one, the R6002 report and exit status 255).
void startUp(int argc, char** argv);

// The stop without a stop code: "Stop - Program terminated." on the line after
// the console's open line, then the end of the process with exit code 0.
[[noreturn]] void stopRun();
// The plain end of the main routine: exit code 0, no message.
[[noreturn]] void endRun();
// A one-line message of the program's own on standard error, then the end of
// the process with exit code 1.
[[noreturn]] void endWithMessage(std::string_view text);

}  // namespace textio
