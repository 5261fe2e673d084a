// textio/records.h — record output on a unit of either kind: carriage control
// on terminals, CR LF lines through the unit's buffer in files.
#pragma once

#include <string_view>

#include "textio/errors.h"
#include "textio/platform.h"
#include "textio/unit.h"

namespace textio {

// Hands one finished record to a terminal unit: its first byte is carriage
// control and is never shown. The line stays open after it: the next record,
// an input statement or the end of the run ends it. terminalPut and
// terminalEndRecord stream a record that may be longer than the unit's buffer,
// which is sent each time it fills.
void terminalWriteRecord(IoUnit& unit, std::string_view record);
void terminalPut(IoUnit& unit, std::string_view bytes);
void terminalEndRecord(IoUnit& unit);

// Record output on a resolved unit of any kind: file units store each record
// followed by CR LF through their buffer, terminal units apply carriage
// control. A failed write ends the run as a WRITE error; its bytes are lost.
void putRecordBytes(IoUnit& unit, std::string_view bytes);
void endRecord(IoUnit& unit);

// The F-number of a failed write: a full disk, or a refusal.
Error writeErrorOf(platform::WriteFailure failure);

// The bytes a unit still holds, written at its close; how it failed. A
// terminal's bytes belong to a record cut short and are dropped, as on the
// console, and its open line is ended.
platform::WriteFailure flushForClose(IoUnit& unit);

}  // namespace textio
