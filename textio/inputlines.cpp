// textio/inputlines.cpp — console input lines and the file-name answer.
#include "textio/inputlines.h"

#include <algorithm>
#include <cstring>

#include "textio/platform.h"

namespace textio {

namespace {

constexpr char CTRL_Z = '\x1A';
constexpr std::size_t NAME_READ = 81;                       // a typed file name with its line end

bool isPad(char c) { return c == CTRL_Z || c == '\0'; }

}  // namespace

InputLines::InputLines(IoUnit& unit, Statement statement, std::string_view unitName)
    : unit_(unit),
      statement_(statement),
      unitName_(unitName),
      keyboard_(platform::isCharacterDevice(platform::STDIN)) {}

LinePart InputLines::next(bool lineStart, std::size_t readSize, bool longLineFails) {
  for (;;) {
    const std::size_t available = end() - unit_.position;
    const char* at = unit_.buffer.data() + unit_.position;
    const void* lf = std::memchr(at, '\n', std::min(available, readSize));
    if (lf != nullptr) {
      std::size_t length = static_cast<std::size_t>(static_cast<const char*>(lf) - at) + 1;
      return checked({at, length, true, false}, lineStart);
    }
    if (available >= readSize) {
      if (keyboard_ && longLineFails) runTimeError(Error::consoleLineTooLong, statement_, unitName_);
      return checked({at, readSize, false, false}, lineStart);
    }
    if (!fill(readSize)) return {nullptr, 0, false, true};
  }
}

void InputLines::consume(std::size_t count) {
  unit_.position += count;
  if (unit_.position >= end()) {
    unit_.position = 0;
    unit_.last = -1;
  }
}

// A line ending in Ctrl-Z CR LF is the end of the input whatever precedes
// the Ctrl-Z (it is used up, as the keyboard's Enter was); so is a line that
// begins with Ctrl-Z (left in place, so the input stays at its end).
LinePart InputLines::checked(LinePart part, bool lineStart) {
  if (part.endsLine && part.length >= 3 && std::memcmp(part.bytes + part.length - 3, "\x1A\r\n", 3) == 0) {
    consume(part.length);
    return {nullptr, 0, false, true};
  }
  if (lineStart && part.bytes[0] == CTRL_Z) return {nullptr, 0, false, true};
  return part;
}

void InputLines::insertLineEnd(std::size_t at) {
  std::memmove(unit_.buffer.data() + at + 1, unit_.buffer.data() + at, end() - at);
  unit_.buffer[at] = '\n';
  ++unit_.last;
}

// One system read after the bytes still unused, moved to the front. False
// at the end of the input.
bool InputLines::fill(std::size_t readSize) {
  const std::size_t kept = end() - unit_.position;
  std::memmove(unit_.buffer.data(), unit_.buffer.data() + unit_.position, kept);
  unit_.position = 0;
  unit_.last = static_cast<std::ptrdiff_t>(kept) - 1;
  const std::size_t wanted = readSize - kept;
  std::ptrdiff_t got = platform::readBytes(platform::STDIN, unit_.buffer.data() + kept, wanted);
  if (got < 0) runTimeError(Error::consoleReadFailed, statement_, unitName_);
  std::size_t count = static_cast<std::size_t>(got);
  if (keyboard_) {
    // The keyboard hands over one line per read. Ctrl-Z and NUL bytes at its
    // end are dropped (a device cannot give them again), and a read cut
    // short before its LF (an end of file typed mid-line) ends the line.
    while (count > 0 && isPad(unit_.buffer[kept + count - 1])) --count;
    if (count > 0) {
      unit_.last = static_cast<std::ptrdiff_t>(kept + count) - 1;
      if (count < wanted && unit_.buffer[kept + count - 1] != '\n') insertLineEnd(kept + count);
      return true;
    }
  } else if (count > 0) {
    // From a file or a pipe a read may end anywhere: only the end of the
    // input ends a line that has no LF.
    unit_.last = static_cast<std::ptrdiff_t>(kept + count) - 1;
    return true;
  }
  // End of the input. Trailing Ctrl-Z and NUL bytes stay unused, so a file
  // ends at its Ctrl-Z however often it is read; a last line without its
  // line end is given one.
  std::size_t line = kept;
  while (line > 0 && isPad(unit_.buffer[line - 1])) --line;
  if (line == 0) return false;
  insertLineEnd(line);
  return true;
}

std::size_t readNameLine(IoUnit& console, char* into, std::size_t capacity, std::string_view unitName,
                         bool* nameGoesOn) {
  InputLines lines(console, Statement::open, unitName);
  // From the keyboard the answer is one read of at most 81 bytes; from
  // redirected input it is the whole line, of which `capacity` bytes are kept.
  const bool keyboard = lines.keyboard();
  LinePart part = lines.next(true, keyboard ? NAME_READ : InputLines::LINE_READ, false);
  if (part.endOfFile) runTimeError(Error::endOfFile, Statement::open, unitName);
  std::size_t kept = 0;
  bool ended = false;
  for (;;) {
    for (std::size_t i = 0; i < part.length && !ended; ++i) {
      const char c = part.bytes[i];
      if (c == '\r' || c == '\n')
        ended = true;
      else if (kept < capacity)
        into[kept++] = c;
      else if (c != ' ' && nameGoesOn != nullptr)
        *nameGoesOn = true;
    }
    lines.consume(part.length);
    if (part.endsLine || keyboard) break;
    part = lines.next(false, InputLines::LINE_READ, false);
    if (part.endOfFile) break;
  }
  // A keyboard read that did not reach the line end holds only the start of a name.
  if (keyboard && !ended && nameGoesOn != nullptr) *nameGoesOn = true;
  return kept;
}

}  // namespace textio
