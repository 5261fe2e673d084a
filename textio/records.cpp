// textio/records.cpp — carriage control on terminals and buffered records in files.
#include "textio/records.h"

#include <algorithm>
#include <cstring>

#include "textio/end.h"

namespace textio {

namespace {

void writeToTerminal(IoUnit& unit, const char* bytes, std::size_t count) {
  if (count == 0) return;
  platform::WriteFailure failure = platform::writeBytes(unit.handle, bytes, count);
  // On the way out the console's failures have nowhere to be reported.
  if (failure == platform::WriteFailure::none || endInProgress()) return;
  runTimeError(writeErrorOf(failure), Statement::write, unit.unitName());
}

// The carriage-control byte of a record's first part selects what ends the
// line before it; the byte itself is never shown.
std::string_view controlPrefix(char control, bool lineOpen) {
  switch (control) {
    case '1': return std::string_view("\r\n\f\b \r", 6);
    case '+': return "\r";
    case '0': return lineOpen ? "\r\n\r\n" : "\r\n";
    default: return lineOpen ? "\r\n" : "";
  }
}

void sendPart(IoUnit& unit) {
  if (!unit.recordBegun) {
    char control = unit.position == 0 ? ' ' : unit.buffer[0];
    std::string_view prefix = controlPrefix(control, unit.lineOpen);
    writeToTerminal(unit, prefix.data(), prefix.size());
    if (unit.position > 1) writeToTerminal(unit, unit.buffer.data() + 1, unit.position - 1);
  } else {
    writeToTerminal(unit, unit.buffer.data(), unit.position);
  }
  unit.recordBegun = true;
  unit.position = 0;
  unit.dirty = false;
}

void discardBuffer(IoUnit& unit) {
  unit.position = 0;
  unit.dirty = false;
}

// A failed write during a statement ends the run; the bytes of the buffer
// that could not be written are lost, so the close at the end does not try
// them again.
void writeOut(IoUnit& unit) {
  platform::WriteFailure failure = platform::writeBytes(unit.handle, unit.buffer.data(), unit.position);
  discardBuffer(unit);
  if (failure != platform::WriteFailure::none) runTimeError(writeErrorOf(failure), Statement::write, unit.unitName());
}

// Record bytes of a file unit go through its buffer, written whenever it is
// full. An existing file loses its old content just before the first byte.
void storeBytes(IoUnit& unit, std::string_view bytes) {
  if (unit.cutPending) {
    unit.cutPending = false;
    platform::WriteFailure failure = platform::truncateToZero(unit.handle);
    if (failure != platform::WriteFailure::none)
      runTimeError(writeErrorOf(failure), Statement::write, unit.unitName());
  }
  while (!bytes.empty()) {
    std::size_t count = std::min(unit.capacity - unit.position, bytes.size());
    std::memcpy(unit.buffer.data() + unit.position, bytes.data(), count);
    unit.position += count;
    unit.dirty = true;
    bytes.remove_prefix(count);
    if (unit.position == unit.capacity) writeOut(unit);
  }
}

}  // namespace

void terminalPut(IoUnit& unit, std::string_view bytes) {
  for (char byte : bytes) {
    if (unit.position == unit.capacity) sendPart(unit);
    unit.buffer[unit.position++] = byte;
    unit.dirty = true;
  }
}

void terminalEndRecord(IoUnit& unit) {
  if (!unit.recordBegun || unit.position > 0) sendPart(unit);
  unit.lineOpen = true;
  unit.recordBegun = false;
}

void terminalWriteRecord(IoUnit& unit, std::string_view record) {
  terminalPut(unit, record);
  terminalEndRecord(unit);
}

void putRecordBytes(IoUnit& unit, std::string_view bytes) {
  if (unit.kind == IoUnit::Kind::terminal)
    terminalPut(unit, bytes);
  else
    storeBytes(unit, bytes);
}

void endRecord(IoUnit& unit) {
  if (unit.kind == IoUnit::Kind::terminal)
    terminalEndRecord(unit);
  else
    storeBytes(unit, "\r\n");
}

Error writeErrorOf(platform::WriteFailure failure) {
  return failure == platform::WriteFailure::diskFull ? Error::diskFull : Error::writeRefused;
}

platform::WriteFailure flushForClose(IoUnit& unit) {
  platform::WriteFailure failure = platform::WriteFailure::none;
  if (unit.kind == IoUnit::Kind::sequentialFile) {
    if (unit.dirty) failure = platform::writeBytes(unit.handle, unit.buffer.data(), unit.position);
  } else if (unit.lineOpen) {
    failure = platform::writeBytes(unit.handle, "\r\n", 2);
  }
  discardBuffer(unit);
  return failure;
}

}  // namespace textio
