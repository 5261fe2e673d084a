// textio/console.h — the console units, free-form input, the run-time error
// report and every end of the run.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>
#include <variant>

namespace textio {

// One connected unit: the console, a report file or a device.
struct IoUnit {
  enum class Kind { terminal, sequentialFile };
  static constexpr std::size_t TERMINAL_BUFFER = 132;
  static constexpr std::size_t FILE_BUFFER = 1024;
  static constexpr std::size_t NAME_CAPACITY = 81;

  std::array<char, NAME_CAPACITY> name{};  // NUL-terminated; shown in error reports
  int handle = -1;
  Kind kind = Kind::terminal;
  bool lineOpen = false;     // terminal: text is on the current line, not yet ended
  bool recordBegun = false;  // terminal: part of the current record reached the device
  bool dirty = false;        // buffer holds output not yet written
  bool cutPending = false;   // file: old content still to be cut at the first write
  std::array<char, FILE_BUFFER> buffer{};
  std::size_t capacity = TERMINAL_BUFFER;  // bytes of buffer in use for this kind
  std::size_t position = 0;                // next byte to use
  std::ptrdiff_t last = -1;                // input: index of the last valid byte; -1 empty

  std::string_view unitName() const { return std::string_view(name.data()); }
  void setName(std::string_view text);
};

// The statement that is running when an I/O error is reported.
enum class Statement { read, write, open, close };

// Run-time start-up, before the program's first statement: records the
// command line, creates the console units (one unit when standard input and
// output are both character devices, two otherwise) and starts the
// floating-point unit.
void startUp(int argc, char** argv);
// The console part of startUp alone.
void startConsole(int argc, char** argv);

// The console units: input statements use consoleInput, output consoleOutput.
// They are the same unit when both standard handles are character devices.
IoUnit& consoleInput();
IoUnit& consoleOutput();

// One list-directed output record of text items (a prompt). At most 79 bytes
// of text per record; longer text continues in further records.
void listWrite(std::initializer_list<std::string_view> texts);

// Hands one finished record to a terminal unit: its first byte is carriage
// control and is never shown. terminalPut/terminalEndRecord stream a record
// that may be longer than the unit's buffer.
void terminalWriteRecord(IoUnit& unit, std::string_view record);
void terminalPut(IoUnit& unit, std::string_view bytes);
void terminalEndRecord(IoUnit& unit);

// CR LF to standard output when the console output line is open; the line
// stays marked open.
void endOpenLine();

// The items of one input statement. Array sections are given as spans; a span
// of size 0 contributes nothing.
using ReadItem = std::variant<std::int32_t*, float*, std::span<std::int32_t>, std::span<float>>;

// One free-form input statement on the console. Fails only by ending the run.
void listRead(std::initializer_list<ReadItem> items);

// Reads the next console input line for the file-name question: at most
// `capacity` bytes of it, the rest of a longer line skipped. Ends the run with
// F6501 (as an OPEN statement on `unitName`) at end of input.
std::size_t readNameLine(char* into, std::size_t capacity, std::string_view unitName);

// The I/O error report on standard error, then endProcess(1).
[[noreturn]] void runTimeError(int code, Statement statement, std::string_view unitName);
// The report alone, for errors met while the units are closed at the end.
void reportRunTimeError(int code, Statement statement, std::string_view unitName);

// A one-line message of the program's own on standard error, then endProcess(1).
[[noreturn]] void endWithMessage(std::string_view text);

// The stop without a stop code: "Stop - Program terminated.", exit code 0.
[[noreturn]] void stopRun();
// The plain end of the main routine: exit code 0, no message.
[[noreturn]] void endRun();
// Every end of the process: closes the report units, ends the open console
// line, exits. Safe in the fault handler.
[[noreturn]] void endProcess(int code);

}  // namespace textio
