// textio/run.cpp — start-up and the programs' own ends of the run.
#include "textio/run.h"

#include "textio/end.h"
#include "textio/message.h"
#include "textio/numeric.h"
#include "textio/platform.h"
#include "textio/units.h"

namespace textio {

// Prepares console, broken-pipe handling and floating point in that order; the three ends all
// finish in endProcess, differing in message and exit code.
void startUp(int argc, char** argv) {
  startConsole(argc, argv);
  platform::reportBrokenPipes();
  startFloatingPoint();
}

void stopRun() {
  // The message bypasses the console unit, so without this it would run on behind an open line.
  endOpenLine();
  Message().add("Stop - Program terminated.\r\n").writeTo(platform::STDOUT);
  endProcess(0);
}

void endRun() { endProcess(0); }

void endWithMessage(std::string_view text) {
  Message().add(text).add("\r\n").writeTo(platform::STDERR);
  endProcess(1);
}

}  // namespace textio
