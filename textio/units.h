// textio/units.h — the unit table and the implicit connection of report files
// and devices to unit numbers.
#pragma once

#include <cstdint>
#include <string_view>

#include "textio/console.h"

namespace textio {

// The console designator `*` of a statement.
constexpr int CONSOLE_UNIT = -32768;

enum class Direction { output, input };

// The unit a statement uses. `*`, 0, 5 and 6 are the console; any other number
// is connected on its first use (file name from the command line or from the
// console question). Open failures end the run.
IoUnit& resolveUnit(int number, Direction direction);

// Record output on a resolved unit, for any kind: file units store each record
// followed by CR LF through their buffer; terminal units apply carriage control.
void putRecordBytes(IoUnit& unit, std::string_view bytes);
void endRecord(IoUnit& unit);

// Flushes and closes every connected unit (slots 1 to 20), reporting each
// failure as a CLOSE error; false when one failed. Called by endProcess; safe
// in the fault handler.
bool closeAllUnits();

}  // namespace textio
