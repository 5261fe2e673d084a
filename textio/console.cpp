// textio/console.cpp — the console units, the record discipline of terminals,
// list-directed output, the run-time error report and the ends of the run.
#include "textio/console.h"

#include <algorithm>
#include <cstring>

#include "textio/numeric.h"
#include "textio/platform.h"
#include "textio/units.h"

namespace textio {

namespace {

// consoleUnits[0] serves input (and output too, when both standard handles are
// character devices); consoleUnits[1] serves output when either is redirected.
IoUnit consoleUnits[2];
bool consoleShared = false;
volatile bool ending = false;

struct ErrorText {
  int code;
  std::string_view text;
};

// The layer's own short descriptions of its error numbers.
constexpr ErrorText ERROR_TEXTS[] = {
    {6100, "integer overflow"},
    {6101, "invalid integer"},
    {6102, "invalid number: second decimal point"},
    {6103, "invalid real"},
    {6104, "real overflow"},
    {6206, "no format item for the value"},
    {6302, "invalid integer: second radix mark"},
    {6303, "radix out of range"},
    {6407, "console line too long"},
    {6412, "file could not be opened"},
    {6413, "file already connected to another unit"},
    {6414, "access denied"},
    {6415, "file already exists"},
    {6416, "file or path not found"},
    {6417, "too many open files"},
    {6418, "too many units connected"},
    {6421, "write refused by the system"},
    {6422, "disk full"},
    {6500, "console read failed"},
    {6501, "end of file encountered"},
    {6502, "repeat count less than 1"},
    {6503, "two repeat counts in one value"},
    {6504, "text or pair given for a number"},
    {6700, "out of memory"},
};

std::string_view errorText(int code) {
  for (const ErrorText& entry : ERROR_TEXTS)
    if (entry.code == code) return entry.text;
  return {};
}

std::string_view statementText(Statement statement) {
  switch (statement) {
    case Statement::read: return ": READ(";
    case Statement::write: return ": WRITE(";
    case Statement::open: return ": OPEN(";
    case Statement::close: return ": CLOSE(";
  }
  return {};
}

// A report is put together here and written with one call, so that it is
// whole even on the way out of a fault.
class ReportLine {
 public:
  void add(std::string_view text) {
    std::size_t room = sizeof bytes_ - used_;
    std::size_t count = std::min(room, text.size());
    if (count == 0) return;
    std::memcpy(bytes_ + used_, text.data(), count);
    used_ += count;
  }
  void writeTo(platform::Handle handle) const { platform::writeBytes(handle, bytes_, used_); }

 private:
  char bytes_[256];
  std::size_t used_ = 0;
};

void initUnit(IoUnit& unit, platform::Handle handle) {
  unit = IoUnit{};
  unit.setName("CON");
  unit.handle = handle;
  unit.kind = IoUnit::Kind::terminal;
  unit.capacity = IoUnit::TERMINAL_BUFFER;
}

void writeToUnit(IoUnit& unit, const char* bytes, std::size_t count) {
  if (count == 0) return;
  platform::WriteFailure failure = platform::writeBytes(unit.handle, bytes, count);
  if (failure == platform::WriteFailure::none || ending) return;
  runTimeError(failure == platform::WriteFailure::diskFull ? 6422 : 6421, Statement::write,
               unit.unitName());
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
    writeToUnit(unit, prefix.data(), prefix.size());
    if (unit.position > 1) writeToUnit(unit, unit.buffer.data() + 1, unit.position - 1);
  } else {
    writeToUnit(unit, unit.buffer.data(), unit.position);
  }
  unit.recordBegun = true;
  unit.position = 0;
  unit.dirty = false;
}

}  // namespace

void IoUnit::setName(std::string_view text) {
  std::size_t count = std::min(text.size(), name.size() - 1);
  std::memcpy(name.data(), text.data(), count);
  name[count] = '\0';
}

void startConsole(int argc, char** argv) {
  platform::setArguments(argc, argv);
  consoleShared = platform::isCharacterDevice(platform::STDIN) &&
                  platform::isCharacterDevice(platform::STDOUT);
  initUnit(consoleUnits[0], consoleShared ? platform::STDOUT : platform::STDIN);
  initUnit(consoleUnits[1], platform::STDOUT);
  ending = false;
}

void startUp(int argc, char** argv) {
  startConsole(argc, argv);
  startFloatingPoint();
}

IoUnit& consoleInput() { return consoleUnits[0]; }

IoUnit& consoleOutput() { return consoleShared ? consoleUnits[0] : consoleUnits[1]; }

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

void listWrite(std::initializer_list<std::string_view> texts) {
  constexpr std::size_t RECORD_TEXT = 79;
  IoUnit& unit = resolveUnit(CONSOLE_UNIT, Direction::output);
  std::size_t freeColumns = RECORD_TEXT;
  terminalPut(unit, " ");
  for (std::string_view text : texts) {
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

void endOpenLine() {
  if (consoleOutput().lineOpen) platform::writeBytes(platform::STDOUT, "\r\n", 2);
}

void reportRunTimeError(int code, Statement statement, std::string_view unitName) {
  char number[6] = {'F', '0', '0', '0', '0', '\0'};
  for (int i = 4, rest = code; i >= 1; --i, rest /= 10) number[i] = static_cast<char>('0' + rest % 10);
  ReportLine report;
  report.add("\r\nrun-time error ");
  report.add(std::string_view(number, 5));
  report.add(statementText(statement));
  report.add(unitName);
  std::string_view text = errorText(code);
  if (text.empty()) {
    report.add(")\r\n\r\n");
  } else {
    report.add(")\r\n- ");
    report.add(text);
    report.add("\r\n");
  }
  report.writeTo(platform::STDERR);
}

void runTimeError(int code, Statement statement, std::string_view unitName) {
  reportRunTimeError(code, statement, unitName);
  endProcess(1);
}

void endWithMessage(std::string_view text) {
  ReportLine report;
  report.add(text);
  report.add("\r\n");
  report.writeTo(platform::STDERR);
  endProcess(1);
}

void stopRun() {
  endOpenLine();
  constexpr std::string_view STOP = "Stop - Program terminated.\r\n";
  platform::writeBytes(platform::STDOUT, STOP.data(), STOP.size());
  endProcess(0);
}

void endRun() { endProcess(0); }

void endProcess(int code) {
  if (ending) platform::exitProcess(code);
  ending = true;
  bool closed = closeAllUnits();
  if (consoleOutput().lineOpen) platform::writeBytes(platform::STDOUT, "\r\n", 2);
  platform::exitProcess(closed ? code : 1);
}

}  // namespace textio
