// textio/inputlines.h — the console's input lines: standard input handed to the
// input statements in line parts, the one-line answer to the file-name question,
// and, at every end of the process, standard input left just after the last line used.
#pragma once

#include <cstddef>
#include <string_view>

#include "textio/end.h"
#include "textio/unit.h"

// Bytes of redirected standard input read ahead at a time. The fuzz targets
// build the library with a small read-ahead, so that their short inputs cross
// its end as long inputs cross this one.
#ifndef TEXTIO_READ_AHEAD
#define TEXTIO_READ_AHEAD 65536
#endif

namespace textio {

constexpr std::size_t READ_AHEAD = TEXTIO_READ_AHEAD;

// One piece of an input line: the line with its LF, or, for a line longer than
// one console read, a read's worth of it.
struct LinePart {
  const char* bytes = nullptr;
  std::size_t length = 0;
  bool endsLine = false;  // the last byte is the line's LF
  bool endOfFile = false;
};

// Looks once at what standard input is and starts reading it afresh. From
// then on every end of the process settles it: a line of which a part was
// given is used to its LF (read on to it if need be), and whatever was read
// and not used is given back (a file's offset is set back; of a pipe only the
// used bytes were ever taken). The keyboard is read a line at a time and needs
// nothing. Any other kind of input is read ahead like a file and cannot be
// given back.
void startInputLines();

// The lines of standard input. From the keyboard each read brings one line
// into the console input unit's buffer, buffer[position .. last]. Redirected
// input is read ahead into a buffer of its own and cut into the same parts a
// console buffer of LINE_READ bytes would give, so that where its reads end
// changes nothing. Every statement leaves the input at the start of a line.
// Read failures end the run as errors of `statement` on `unitName`.
class InputLines {
 public:
  static constexpr std::size_t LINE_READ = IoUnit::TERMINAL_BUFFER;  // one console read

  InputLines(IoUnit& unit, Statement statement, std::string_view unitName);

  bool keyboard() const { return keyboard_; }

  // The next part of the input: a new line when `lineStart`, else the rest of
  // the line in hand. Asking for a part uses its line. From the keyboard, reads
  // of at most `readSize` bytes, and a line that fills a whole read is F6407
  // when `longLineFails`; redirected input comes in parts of LINE_READ.
  LinePart next(bool lineStart, std::size_t readSize, bool longLineFails);
  // The part last given is used up.
  void consume();
  // At a line start, no part in hand: skips the whole lines of blanks and tabs
  // (ending in LF or CR LF) that are already read ahead. True when it skipped any.
  bool skipBlankLines();
  // The end of a statement: what it used is taken from a pipe.
  void takeUsed();

 private:
  std::size_t end() const { return static_cast<std::size_t>(unit_.last + 1); }
  LinePart typedPart(bool lineStart, std::size_t readSize, bool longLineFails);
  LinePart checkedTyped(LinePart part, bool lineStart);
  void insertLineEnd(std::size_t at);
  bool fillTyped(std::size_t readSize);
  [[noreturn]] void readFailed();

  IoUnit& unit_;
  Statement statement_;
  std::string_view unitName_;
  bool keyboard_;
  std::size_t typedLength_ = 0;  // the keyboard part last given
};

// How many blanks and tabs `bytes` begins with.
std::size_t leadingBlanks(const char* bytes, std::size_t length);

// Reads the next input line of `console` for the file-name question: at most
// `capacity` bytes of it, the rest of a longer line skipped. `*nameGoesOn`,
// when given, is set when the kept bytes are not the whole name: a byte other
// than a blank was skipped, or a keyboard read did not reach the line end.
// Ends the run with F6501 (as an OPEN statement on `unitName`) at end of input.
std::size_t readNameLine(IoUnit& console, char* into, std::size_t capacity, std::string_view unitName,
                         bool* nameGoesOn = nullptr);

}  // namespace textio
