// textio/units.cpp — the unit table and the implicit connection of units.
#include "textio/units.h"

namespace textio {

IoUnit& resolveUnit(int, Direction direction) {  // TODO(helper)
  return direction == Direction::output ? consoleOutput() : consoleInput();
}
void putRecordBytes(IoUnit& unit, std::string_view bytes) { terminalPut(unit, bytes); }
void endRecord(IoUnit& unit) { terminalEndRecord(unit); }
bool closeAllUnits() { return true; }

}  // namespace textio
