// textio/inputlines.h — the console's input lines: read from standard input into
// the console input unit's buffer, and the one-line answer to the file-name question.
#pragma once

#include <cstddef>
#include <string_view>

#include "textio/end.h"
#include "textio/unit.h"

namespace textio {

// One piece of an input line in the console buffer: the line with its LF, or,
// for a line longer than one read, a buffer-full of it.
struct LinePart {
  const char* bytes = nullptr;
  std::size_t length = 0;
  bool endsLine = false;  // the last byte is the line's LF
  bool endOfFile = false;
};

// The lines of standard input, taken one at a time from the console input
// unit's buffer, which holds buffer[position .. last]: bytes read and not yet
// used. Whatever one system read brings beyond the current line stays there
// for the next line; every statement leaves the input at the start of a line.
// Read failures end the run as errors of `statement` on `unitName`.
class InputLines {
 public:
  static constexpr std::size_t LINE_READ = IoUnit::TERMINAL_BUFFER;  // one console read

  InputLines(IoUnit& unit, Statement statement, std::string_view unitName);

  bool keyboard() const { return keyboard_; }

  // The next part of the input: a new line when `lineStart`, else the rest of
  // the line in hand. Reads of at most `readSize` bytes; a keyboard line that
  // fills a whole read is F6407 when `longLineFails`.
  LinePart next(bool lineStart, std::size_t readSize, bool longLineFails);
  // The first `count` bytes of the part last given are used.
  void consume(std::size_t count);

 private:
  std::size_t end() const { return static_cast<std::size_t>(unit_.last + 1); }
  LinePart checked(LinePart part, bool lineStart);
  void insertLineEnd(std::size_t at);
  bool fill(std::size_t readSize);

  IoUnit& unit_;
  Statement statement_;
  std::string_view unitName_;
  bool keyboard_;
};

// Reads the next input line of `console` for the file-name question: at most
// `capacity` bytes of it, the rest of a longer line skipped. `*nameGoesOn`,
// when given, is set when the kept bytes are not the whole name: a byte other
// than a blank was skipped, or a keyboard read did not reach the line end.
// Ends the run with F6501 (as an OPEN statement on `unitName`) at end of input.
std::size_t readNameLine(IoUnit& console, char* into, std::size_t capacity, std::string_view unitName,
                         bool* nameGoesOn = nullptr);

}  // namespace textio
