// textio/inputlines.cpp — console input lines, the file-name answer, and what
// every end of the process leaves of standard input.
#include "textio/inputlines.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "textio/platform.h"

namespace textio {

namespace {

using platform::InputKind;

constexpr char CTRL_Z = '\x1A';
constexpr std::size_t LINE_READ = InputLines::LINE_READ;
constexpr std::size_t NAME_READ = 81;  // a typed file name with its line end
// Room for a part after the bytes of one not yet complete.
static_assert(READ_AHEAD >= 2 * LINE_READ);

bool isPad(char c) { return c == CTRL_Z || c == '\0'; }

// A line ending in Ctrl-Z CR LF is the end of the input whatever precedes
// the Ctrl-Z (it is used up, as the keyboard's Enter was); so is a line that
// begins with Ctrl-Z (left in place, so the input stays at its end).
bool endsWithCtrlZ(const LinePart& part) {
  return part.endsLine && part.length >= 3 && std::memcmp(part.bytes + part.length - 3, "\x1A\r\n", 3) == 0;
}
bool beginsWithCtrlZ(const LinePart& part, bool lineStart) { return lineStart && part.bytes[0] == CTRL_Z; }

constexpr LinePart END_OF_INPUT{nullptr, 0, false, true};

// Eight bytes at a time, for the scan over blank lines: the top bit of each
// byte of the result is set when that byte of `word` is zero. Exact per byte
// (no borrow runs from one byte into the next), so several can be combined.
constexpr std::uint64_t EACH_BYTE = 0x0101010101010101;
std::uint64_t zeroBytes(std::uint64_t word) {
  constexpr std::uint64_t LOW_SEVEN = 0x7F7F7F7F7F7F7F7F;
  return ~(((word & LOW_SEVEN) + LOW_SEVEN) | word) & (EACH_BYTE << 7);
}
std::uint64_t blankBytes(std::uint64_t word) {
  return zeroBytes(word ^ (EACH_BYTE * ' ')) | zeroBytes(word ^ (EACH_BYTE * '\t'));
}
// The bytes of a loaded word in memory order, lowest first.
static_assert(std::endian::native == std::endian::little);

// Redirected standard input, read ahead. bytes[0, end) are the input's bytes
// from some point on, as they came; all before `position` are used. A file is
// read ahead freely and set back at the end. A pipe is only looked into: its
// bytes stay in it until they are sure to be used, so that whatever reads it
// next (the next statement, the next program) starts just after the used lines.
struct ReadAhead {
  InputKind kind = InputKind::keyboard;
  std::size_t position = 0;     // the next byte not handed out
  std::size_t end = 0;
  std::size_t head = 0;         // a pipe's: bytes[head, end) are still waiting in it
  std::size_t handedOut = 0;    // input bytes of the part given and not yet consumed
  bool lineUnfinished = false;  // the last part given did not end its line
  char bytes[READ_AHEAD];
  char lastLine[LINE_READ + 1];  // the input's last line, given the LF it lacked
};

ReadAhead ahead;

enum class Refill { more, ended, failed };
enum class Got { part, endOfInput, failed };

// Of bytes[position, end), less than a part, the bytes that will be used
// whatever comes after them: all but trailing Ctrl-Z and NUL bytes (the end of
// the input would drop them), and nothing of a new line that begins with
// Ctrl-Z (used only if it turns out to end in Ctrl-Z CR LF).
std::size_t certainEnd(bool lineStart) {
  if (lineStart && ahead.end > ahead.position && ahead.bytes[ahead.position] == CTRL_Z) return ahead.position;
  std::size_t last = ahead.end;
  while (last > ahead.position && isPad(ahead.bytes[last - 1])) --last;
  return last;
}

bool takeUpTo(std::size_t upTo) {
  if (upTo <= ahead.head) return true;
  if (!platform::takeBytes(platform::STDIN, upTo - ahead.head)) return false;
  ahead.head = upTo;
  return true;
}

// The bytes not yet handed out moved to the front.
void compact() {
  const std::size_t from = ahead.position;
  if (from == 0) return;
  std::memmove(ahead.bytes, ahead.bytes + from, ahead.end - from);
  ahead.end -= from;
  ahead.head = ahead.head > from ? ahead.head - from : 0;
  ahead.position = 0;
}

Refill readMore() {
  compact();
  std::ptrdiff_t got = platform::readBytes(platform::STDIN, ahead.bytes + ahead.end, READ_AHEAD - ahead.end);
  if (got < 0) return Refill::failed;
  if (got == 0) return Refill::ended;
  ahead.end += static_cast<std::size_t>(got);
  return Refill::more;
}

// tee copies from the head of the pipe, so what is used is taken before
// looking further; then only bytes whose use is still open wait there, and
// the look waits for more than them.
Refill peekMore(bool lineStart) {
  if (!takeUpTo(certainEnd(lineStart))) return Refill::failed;
  compact();
  for (;;) {
    platform::Peek peek = platform::peekBytes(platform::STDIN, ahead.bytes + ahead.head, READ_AHEAD - ahead.head,
                                              ahead.end - ahead.head);
    switch (peek.outcome) {
      case platform::PeekOutcome::more:
        ahead.end = ahead.head + peek.count;
        return Refill::more;
      case platform::PeekOutcome::ended:
        return Refill::ended;
      case platform::PeekOutcome::stalled:
        // Its writer waits for them to be taken before it writes on: take
        // them, though their use is still open, rather than wait for ever.
        if (!takeUpTo(ahead.end)) return Refill::failed;
        continue;
      case platform::PeekOutcome::unsupported:
        // Read it as it can be read; the copies still in it come again.
        ahead.kind = InputKind::other;
        ahead.end = ahead.head;
        return readMore();
      case platform::PeekOutcome::failed:
        return Refill::failed;
    }
  }
}

Got offer(LinePart part, std::size_t inputBytes, bool lineStart, LinePart& given) {
  if (endsWithCtrlZ(part)) {
    ahead.position += inputBytes;
    ahead.lineUnfinished = false;
    return Got::endOfInput;
  }
  if (beginsWithCtrlZ(part, lineStart)) return Got::endOfInput;
  ahead.handedOut = inputBytes;
  ahead.lineUnfinished = !part.endsLine;
  given = part;
  return Got::part;
}

// At the end of the input, the bytes left over make a last line without their
// trailing Ctrl-Z and NUL bytes, which stay unused; none at all is the end.
Got lastLine(bool lineStart, LinePart& given) {
  std::size_t length = ahead.end - ahead.position;
  while (length > 0 && isPad(ahead.bytes[ahead.position + length - 1])) --length;
  if (length == 0) {
    ahead.lineUnfinished = false;
    return Got::endOfInput;
  }
  std::memcpy(ahead.lastLine, ahead.bytes + ahead.position, length);
  ahead.lastLine[length] = '\n';
  return offer({ahead.lastLine, length + 1, true, false}, length, lineStart, given);
}

Got nextAhead(bool lineStart, LinePart& given) {
  for (;;) {
    const std::size_t available = ahead.end - ahead.position;
    const char* at = ahead.bytes + ahead.position;
    if (const void* lf = std::memchr(at, '\n', std::min(available, LINE_READ))) {
      const std::size_t length = static_cast<std::size_t>(static_cast<const char*>(lf) - at) + 1;
      return offer({at, length, true, false}, length, lineStart, given);
    }
    if (available >= LINE_READ) return offer({at, LINE_READ, false, false}, LINE_READ, lineStart, given);
    switch (ahead.kind == InputKind::pipe ? peekMore(lineStart) : readMore()) {
      case Refill::more: continue;
      case Refill::ended: return lastLine(lineStart, given);
      case Refill::failed: return Got::failed;
    }
  }
}

void consumeAhead() {
  ahead.position += ahead.handedOut;
  ahead.handedOut = 0;
}

// Every end of the process, after the units are closed: the part given is
// used, and so is the rest of its line; then the input is left just after the
// used bytes. Only system calls on static storage: it runs in the fault
// handler too. A failure here has nothing left to spoil.
bool settleInput() {
  if (ahead.kind == InputKind::keyboard || ahead.kind == InputKind::other) return true;
  consumeAhead();
  LinePart rest;
  while (ahead.lineUnfinished && nextAhead(false, rest) == Got::part) consumeAhead();
  if (ahead.kind == InputKind::file)
    platform::setBack(platform::STDIN, ahead.end - ahead.position);
  else if (ahead.kind == InputKind::pipe)
    takeUpTo(ahead.position);
  return true;
}

}  // namespace

std::size_t leadingBlanks(const char* bytes, std::size_t length) {
  std::size_t count = 0;
  for (; length - count >= 8; count += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes + count, 8);
    const std::uint64_t others = ~blankBytes(word) & (EACH_BYTE << 7);
    if (others != 0) return count + static_cast<std::size_t>(std::countr_zero(others)) / 8;
  }
  while (count < length && (bytes[count] == ' ' || bytes[count] == '\t')) ++count;
  return count;
}

void startInputLines() {
  ahead.kind = platform::inputKind(platform::STDIN);
  ahead.position = ahead.end = ahead.head = ahead.handedOut = 0;
  ahead.lineUnfinished = false;
  atEnd(settleInput);
}

InputLines::InputLines(IoUnit& unit, Statement statement, std::string_view unitName)
    : unit_(unit), statement_(statement), unitName_(unitName), keyboard_(ahead.kind == InputKind::keyboard) {}

void InputLines::readFailed() { runTimeError(Error::consoleReadFailed, statement_, unitName_); }

LinePart InputLines::next(bool lineStart, std::size_t readSize, bool longLineFails) {
  if (keyboard_) return typedPart(lineStart, readSize, longLineFails);
  LinePart given;
  switch (nextAhead(lineStart, given)) {
    case Got::part: return given;
    case Got::endOfInput: return END_OF_INPUT;
    case Got::failed: break;
  }
  readFailed();
}

void InputLines::consume() {
  if (!keyboard_) return consumeAhead();
  unit_.position += typedLength_;
  typedLength_ = 0;
  if (unit_.position >= end()) {
    unit_.position = 0;
    unit_.last = -1;
  }
}

bool InputLines::skipBlankLines() {
  if (keyboard_ || ahead.handedOut != 0 || ahead.lineUnfinished) return false;
  const char* const start = ahead.bytes + ahead.position;
  const char* const stop = ahead.bytes + ahead.end;
  const char* lineEnd = start;  // just after the last line skipped
  const char* at = start;
  for (;;) {
    // Words of blanks, tabs and LFs only, then one by one to the first other byte.
    for (; stop - at >= 8; at += 8) {
      std::uint64_t word;
      std::memcpy(&word, at, 8);
      const std::uint64_t lineEnds = zeroBytes(word ^ (EACH_BYTE * '\n'));
      if ((lineEnds | blankBytes(word)) != EACH_BYTE << 7) break;
      if (lineEnds != 0) lineEnd = at + (63 - std::countl_zero(lineEnds)) / 8 + 1;
    }
    for (; at < stop && (*at == ' ' || *at == '\t' || *at == '\n'); ++at)
      if (*at == '\n') lineEnd = at + 1;
    if (stop - at < 2 || at[0] != '\r' || at[1] != '\n') break;
    at += 2;
    lineEnd = at;
  }
  ahead.position += static_cast<std::size_t>(lineEnd - start);
  return lineEnd != start;
}

void InputLines::takeUsed() {
  if (keyboard_ || ahead.kind != InputKind::pipe) return;
  consumeAhead();
  if (!takeUpTo(ahead.position)) readFailed();
}

LinePart InputLines::typedPart(bool lineStart, std::size_t readSize, bool longLineFails) {
  for (;;) {
    const std::size_t available = end() - unit_.position;
    const char* at = unit_.buffer.data() + unit_.position;
    const void* lf = std::memchr(at, '\n', std::min(available, readSize));
    if (lf != nullptr) {
      std::size_t length = static_cast<std::size_t>(static_cast<const char*>(lf) - at) + 1;
      return checkedTyped({at, length, true, false}, lineStart);
    }
    if (available >= readSize) {
      if (longLineFails) runTimeError(Error::consoleLineTooLong, statement_, unitName_);
      return checkedTyped({at, readSize, false, false}, lineStart);
    }
    if (!fillTyped(readSize)) return END_OF_INPUT;
  }
}

LinePart InputLines::checkedTyped(LinePart part, bool lineStart) {
  typedLength_ = part.length;
  if (endsWithCtrlZ(part)) {
    consume();
    return END_OF_INPUT;
  }
  if (beginsWithCtrlZ(part, lineStart)) {
    typedLength_ = 0;
    return END_OF_INPUT;
  }
  return part;
}

void InputLines::insertLineEnd(std::size_t at) {
  std::memmove(unit_.buffer.data() + at + 1, unit_.buffer.data() + at, end() - at);
  unit_.buffer[at] = '\n';
  ++unit_.last;
}

// One system read after the bytes still unused, moved to the front. False
// at the end of the input.
bool InputLines::fillTyped(std::size_t readSize) {
  const std::size_t kept = end() - unit_.position;
  std::memmove(unit_.buffer.data(), unit_.buffer.data() + unit_.position, kept);
  unit_.position = 0;
  unit_.last = static_cast<std::ptrdiff_t>(kept) - 1;
  const std::size_t wanted = readSize - kept;
  std::ptrdiff_t got = platform::readBytes(platform::STDIN, unit_.buffer.data() + kept, wanted);
  if (got < 0) readFailed();
  std::size_t count = static_cast<std::size_t>(got);
  // The keyboard hands over one line per read. Ctrl-Z and NUL bytes at its
  // end are dropped (a device cannot give them again), and a read cut short
  // before its LF (an end of file typed mid-line) ends the line.
  while (count > 0 && isPad(unit_.buffer[kept + count - 1])) --count;
  if (count > 0) {
    unit_.last = static_cast<std::ptrdiff_t>(kept + count) - 1;
    if (count < wanted && unit_.buffer[kept + count - 1] != '\n') insertLineEnd(kept + count);
    return true;
  }
  // End of the input. Trailing Ctrl-Z and NUL bytes stay unused; a last line
  // without its line end is given one.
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
    lines.consume();
    if (part.endsLine || keyboard) break;
    part = lines.next(false, InputLines::LINE_READ, false);
    if (part.endOfFile) break;
  }
  // A keyboard read that did not reach the line end holds only the start of a name.
  if (keyboard && !ended && nameGoesOn != nullptr) *nameGoesOn = true;
  lines.takeUsed();
  return kept;
}

}  // namespace textio
