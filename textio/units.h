// textio/units.h — the units: the console units, the table of connected units
// with the implicit connection of report files and devices, and their closing.
#pragma once

#include "textio/records.h"
#include "textio/unit.h"

namespace textio {

// The console designator `*` of a statement.
constexpr int CONSOLE_UNIT = -32768;

enum class Direction { output, input };

// Records the command line, whose arguments name the report files, and makes
// the console units: one unit when standard input and output are both
// character devices, two otherwise. From here on every end of the process
// closes the connected units and ends the console's open line.
void startConsole(int argc, char** argv);

// The console units: input statements use consoleInput, output consoleOutput.
// They are the same unit when both standard handles are character devices.
IoUnit& consoleInput();
IoUnit& consoleOutput();

// CR LF to standard output when the console output line is open; the line
// stays marked open.
void endOpenLine();

// The unit a statement uses. `*`, 0, 5 and 6 are the console; any other number
// is connected on its first use (file name from the command line or from the
// console question). Open failures end the run.
IoUnit& resolveUnit(int number, Direction direction);

}  // namespace textio
