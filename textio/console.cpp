// textio/console.cpp — list-directed output records on the console.
#include "textio/console.h"

#include "textio/units.h"

namespace textio {

// Runs the items together without separators, carrying the free column count from one to the next,
// so an item can split across records.
void listWrite(std::initializer_list<std::string_view> texts) {
  constexpr std::size_t RECORD_TEXT = 79;
  IoUnit& unit = resolveUnit(CONSOLE_UNIT, Direction::output);
  std::size_t freeColumns = RECORD_TEXT;
  terminalPut(unit, " ");
  for (std::string_view text : texts) {
    // An exact fit also ends the record, so freeColumns stays at least 1; a lone 79-byte text is
    // followed by a record holding just the blank.
    while (text.size() >= freeColumns) {
      terminalPut(unit, text.substr(0, freeColumns));
      text.remove_prefix(freeColumns);
      terminalEndRecord(unit);
      terminalPut(unit, " ");
      freeColumns = RECORD_TEXT;
    }
    terminalPut(unit, text);
    freeColumns -= text.size();
  }
  terminalEndRecord(unit);
}

}  // namespace textio
