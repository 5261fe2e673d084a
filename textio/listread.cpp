// textio/listread.cpp — console input lines and the free-form input statement.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "textio/console.h"
#include "textio/numeric.h"
#include "textio/platform.h"

namespace textio {

namespace {

constexpr char CTRL_Z = '\x1A';
constexpr std::size_t LINE_READ = IoUnit::TERMINAL_BUFFER;  // one console read, 132 bytes
constexpr std::size_t NAME_READ = 81;                       // a typed file name with its line end
constexpr std::size_t TOKEN_CAPACITY = 260;
constexpr std::size_t REAL_TOKEN_LIMIT = 100;
constexpr std::size_t SIGNIFICANT_DIGITS = 18;
constexpr std::uint64_t WORD_LIMIT = 0xFFFFFFFFu;
constexpr std::uint64_t DECIMAL_LIMIT = 0x7FFFFFFFu;
constexpr long EXPONENT_CAP = 99999;  // far past any single value, far from overflowing a long
constexpr std::int32_t REPEAT_LIMIT = 65535;

bool isPad(char c) { return c == CTRL_Z || c == '\0'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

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
class InputLines {
 public:
  InputLines(Statement statement, std::string_view unitName)
      : unit_(consoleInput()),
        statement_(statement),
        unitName_(unitName),
        keyboard_(platform::isCharacterDevice(platform::STDIN)) {}

  bool keyboard() const { return keyboard_; }

  // The next part of the input: a new line when `lineStart`, else the rest of
  // the line in hand. Reads of at most `readSize` bytes; a keyboard line that
  // fills a whole read is F6407 when `longLineFails`.
  LinePart next(bool lineStart, std::size_t readSize, bool longLineFails) {
    for (;;) {
      const std::size_t available = end() - unit_.position;
      const char* at = unit_.buffer.data() + unit_.position;
      const void* lf = std::memchr(at, '\n', std::min(available, readSize));
      if (lf != nullptr) {
        std::size_t length = static_cast<std::size_t>(static_cast<const char*>(lf) - at) + 1;
        return checked({at, length, true, false}, lineStart);
      }
      if (available >= readSize) {
        if (keyboard_ && longLineFails) runTimeError(6407, statement_, unitName_);
        return checked({at, readSize, false, false}, lineStart);
      }
      if (!fill(readSize)) return {nullptr, 0, false, true};
    }
  }

  void consume(std::size_t count) {
    unit_.position += count;
    if (unit_.position >= end()) {
      unit_.position = 0;
      unit_.last = -1;
    }
  }

 private:
  std::size_t end() const { return static_cast<std::size_t>(unit_.last + 1); }

  // A line ending in Ctrl-Z CR LF is the end of the input whatever precedes
  // the Ctrl-Z (it is used up, as the keyboard's Enter was); so is a line that
  // begins with Ctrl-Z (left in place, so the input stays at its end).
  LinePart checked(LinePart part, bool lineStart) {
    if (part.endsLine && part.length >= 3 && std::memcmp(part.bytes + part.length - 3, "\x1A\r\n", 3) == 0) {
      consume(part.length);
      return {nullptr, 0, false, true};
    }
    if (lineStart && part.bytes[0] == CTRL_Z) return {nullptr, 0, false, true};
    return part;
  }

  void insertLineEnd(std::size_t at) {
    std::memmove(unit_.buffer.data() + at + 1, unit_.buffer.data() + at, end() - at);
    unit_.buffer[at] = '\n';
    ++unit_.last;
  }

  // One system read after the bytes still unused, moved to the front. False
  // at the end of the input.
  bool fill(std::size_t readSize) {
    const std::size_t kept = end() - unit_.position;
    std::memmove(unit_.buffer.data(), unit_.buffer.data() + unit_.position, kept);
    unit_.position = 0;
    unit_.last = static_cast<std::ptrdiff_t>(kept) - 1;
    const std::size_t wanted = readSize - kept;
    std::ptrdiff_t got = platform::readBytes(platform::STDIN, unit_.buffer.data() + kept, wanted);
    if (got < 0) runTimeError(6500, statement_, unitName_);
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

  IoUnit& unit_;
  Statement statement_;
  std::string_view unitName_;
  bool keyboard_;
};

unsigned digitValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned>(c - 'A') + 10;
  if (c >= 'a' && c <= 'z') return static_cast<unsigned>(c - 'a') + 10;
  return 99;
}

// Integer syntax: [sign] digits, or [sign] [base] "#" digits of that base.
// Gives 0 and the value, or the error number. A magnitude too large is only
// reported at the end, so that a bad character or radix after it is what the
// user is told about.
int integerValue(std::string_view text, std::int32_t& value) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::uint64_t base = 10;
  bool radix = false;
  bool tooLarge = false;
  std::size_t digits = 0;
  std::uint64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '#') {
      if (radix) return 6302;
      if (digits == 0) {
        base = 16;
      } else {
        if (tooLarge || magnitude < 2 || magnitude > 36) return 6303;
        base = magnitude;
      }
      radix = true;
      tooLarge = false;
      digits = 0;
      magnitude = 0;
      continue;
    }
    const unsigned d = digitValue(c);
    if (d >= base) return 6101;
    ++digits;
    // Held at 2^32 once past it: the value is refused anyway, and the
    // product stays far inside 64 bits.
    magnitude = std::min(magnitude * base + d, WORD_LIMIT + 1);
    if (magnitude > WORD_LIMIT) tooLarge = true;
  }
  if (tooLarge || (base == 10 && magnitude > DECIMAL_LIMIT)) return 6100;
  // Other bases store the 32 bits as they are; the sign applies to them all.
  std::uint32_t bits = static_cast<std::uint32_t>(magnitude);
  if (negative) bits = 0u - bits;
  value = static_cast<std::int32_t>(bits);
  return 0;
}

// Real syntax: [sign] digits with at most one point, then [E|D [sign] digits]
// or [sign digits]. The first 18 significant digits make the value, formed in
// double precision and then rounded to single. Gives 0 or the error number.
int realValue(std::string_view text, float& value) {
  if (text.size() > REAL_TOKEN_LIMIT) return 6103;
  const std::size_t n = text.size();
  std::size_t i = 0;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';

  char digits[SIGNIFICANT_DIGITS];
  std::size_t kept = 0;
  long scale = 0;  // the value is digits × 10^(scale + exponent)
  bool anyDigit = false;
  bool point = false;
  for (; i < n; ++i) {
    const char c = text[i];
    if (isDigit(c)) {
      anyDigit = true;
      if (kept == 0 && c == '0') {
        if (point) --scale;
      } else if (kept < SIGNIFICANT_DIGITS) {
        digits[kept++] = c;
        if (point) --scale;
      } else if (!point) {
        ++scale;  // a digit past the 18th still moves the point
      }
    } else if (c == '.') {
      if (point) {
        if (!anyDigit) return 6102;
        break;
      }
      point = true;
    } else {
      break;
    }
  }

  long exponent = 0;
  if (i < n) {
    const char c = text[i];
    const bool letter = c == 'E' || c == 'e' || c == 'D' || c == 'd';
    if (letter || c == '+' || c == '-') {
      std::size_t j = i + 1;
      bool exponentNegative = c == '-';
      if (letter && j < n && (text[j] == '+' || text[j] == '-')) exponentNegative = text[j++] == '-';
      const std::size_t first = j;
      for (; j < n && isDigit(text[j]); ++j)
        exponent = std::min(exponent * 10 + (text[j] - '0'), EXPONENT_CAP);
      if (j == first) return 6103;
      if (exponentNegative) exponent = -exponent;
      i = j;
    }
  }
  if (i < n) return 6103;

  if (kept == 0) {
    // No mantissa digit reads as 0; zero digits keep their sign.
    value = anyDigit && negative ? -0.0f : 0.0f;
    return 0;
  }
  // The digits as a decimal integer with a power of ten: a form whose reading
  // depends on no locale, for the correctly rounded conversion to double.
  char normal[SIGNIFICANT_DIGITS + 16];
  std::memcpy(normal, digits, kept);
  std::size_t at = kept;
  normal[at++] = 'e';
  long power = scale + exponent;
  if (power < 0) normal[at++] = '-';
  char reversed[12];
  std::size_t count = 0;
  for (unsigned long rest = static_cast<unsigned long>(power < 0 ? -power : power); count == 0 || rest > 0;
       rest /= 10)
    reversed[count++] = static_cast<char>('0' + rest % 10);
  while (count > 0) normal[at++] = reversed[--count];
  normal[at] = '\0';
  const double magnitude = std::strtod(normal, nullptr);
  if (magnitude > static_cast<double>(std::numeric_limits<float>::max())) return 6104;
  const Extended x = negative ? -static_cast<Extended>(magnitude) : static_cast<Extended>(magnitude);
  value = roundToSingle(x);
  return 0;
}

enum class Separator { comma, blank, slash };
enum class TokenForm { plain, quoted, parenthesised };

// The work area of one value: at most 260 bytes are kept; a longer token is
// only remembered as too long, so memory never grows with the input.
struct Token {
  char text[TOKEN_CAPACITY];
  std::size_t length = 0;
  bool begun = false;
  bool tooLong = false;
  TokenForm form = TokenForm::plain;

  void clear() {
    length = 0;
    begun = false;
    tooLong = false;
    form = TokenForm::plain;
  }
  void append(char c) {
    begun = true;
    if (length < TOKEN_CAPACITY)
      text[length++] = c;
    else
      tooLong = true;
  }
  std::string_view view() const { return {text, length}; }
};

// The state of one input statement; it lives only while the statement runs.
class InputStatement {
 public:
  InputStatement() : lines_(Statement::read, consoleInput().unitName()) {
    IoUnit& unit = consoleInput();
    // The prompt left the shared console line open: the typing starts below it.
    if (unit.lineOpen && !unit.recordBegun) platform::writeBytes(platform::STDOUT, "\r\n", 2);
  }

  // One variable or each element of an array section; false once a slash has
  // ended the list.
  template <class T>
  bool read(T* target) {
    if (separator_ == Separator::slash && repeatsLeft_ == 0) return false;
    const Token& token = obtain();
    if (token.begun) store(token, *target);
    return true;
  }
  template <class T>
  bool read(std::span<T> section) {
    for (T& element : section)
      if (!read(&element)) return false;
    return true;
  }

  // Unless the last value ended its line, the rest of the current line is
  // dropped; a statement with no values thus takes one whole line.
  void finish() {
    if (!endedByLineEnd_) {
      if (!inLine_) {
        // Nothing of the current line has been taken: that line is the next one.
        release();
        part_ = lines_.next(true, LINE_READ, true);
        if (part_.endOfFile)
          part_ = LinePart{};
        else
          inLine_ = true;
      }
      skipRestOfLine();
      consoleInput().lineOpen = false;
    }
    release();
  }

 private:
  [[noreturn]] void fail(int code) { runTimeError(code, Statement::read, consoleInput().unitName()); }

  void store(const Token& token, std::int32_t& target) {
    if (token.tooLong) fail(6101);
    std::int32_t value = 0;
    if (int code = integerValue(token.view(), value)) fail(code);
    target = value;
  }
  void store(const Token& token, float& target) {
    if (token.tooLong) fail(6103);
    float value = 0;
    if (int code = realValue(token.view(), value)) fail(code);
    target = value;
  }

  void release() {
    if (part_.length > 0) lines_.consume(part_.length);
    part_ = LinePart{};
    used_ = 0;
  }

  // The next byte of the input, -1 at its end.
  int nextByte() {
    if (used_ == part_.length) {
      release();
      part_ = lines_.next(!inLine_, LINE_READ, true);
      if (part_.endOfFile) {
        part_ = LinePart{};
        inLine_ = false;
        return -1;
      }
      inLine_ = true;
    }
    const char c = part_.bytes[used_++];
    if (used_ == part_.length && part_.endsLine) inLine_ = false;
    return static_cast<unsigned char>(c);
  }

  void skipRestOfLine() {
    while (inLine_) {
      used_ = part_.length;
      if (part_.endsLine) {
        inLine_ = false;
        return;
      }
      release();
      part_ = lines_.next(false, LINE_READ, true);
      if (part_.endOfFile) {
        part_ = LinePart{};
        inLine_ = false;
      }
    }
  }

  // The token of the next value: a repetition still pending, or the next
  // token of the input. A token that has not begun is a null value.
  const Token& obtain() {
    if (repeatsLeft_ > 0) {
      --repeatsLeft_;
      return token_;
    }
    token_.clear();
    bool afterCount = false;  // an "r*" was read: its value is being scanned
    std::int32_t count = 0;
    // Quoted and parenthesised tokens: inside, after an apostrophe that may
    // be doubled, or past their closing byte.
    enum class Enclosure { none, open, closing, closed };
    Enclosure enclosure = Enclosure::none;
    for (;;) {
      const int next = nextByte();
      if (next < 0) fail(6501);
      const char c = static_cast<char>(next);
      const bool lineEnd = c == '\r' || c == '\n';
      if (lineEnd) {
        // The line is finished: nothing after a CR on it is looked at.
        skipRestOfLine();
        consoleInput().lineOpen = false;
      }
      if (enclosure == Enclosure::closing) {
        if (c == '\'') {
          token_.append('\'');
          enclosure = Enclosure::open;
          continue;
        }
        enclosure = Enclosure::closed;
      } else if (enclosure == Enclosure::open) {
        if (lineEnd) continue;
        if (token_.form == TokenForm::quoted && c == '\'') {
          enclosure = Enclosure::closing;
        } else if (token_.form == TokenForm::parenthesised && c == ')') {
          enclosure = Enclosure::closed;
        } else {
          token_.append(c);
        }
        continue;
      }
      if (lineEnd || c == ' ' || c == '\t') {
        if (!token_.begun && !afterCount) continue;
        separator_ = Separator::blank;
        endedByLineEnd_ = lineEnd;
        break;
      }
      if (c == ',') {
        if (!token_.begun && separator_ == Separator::blank && !afterCount) {
          separator_ = Separator::comma;
          continue;
        }
        separator_ = Separator::comma;
        endedByLineEnd_ = false;
        break;
      }
      if (c == '/') {
        separator_ = Separator::slash;
        endedByLineEnd_ = false;
        break;
      }
      if (c == '*') {
        if (afterCount) fail(6503);
        if (token_.form != TokenForm::plain) fail(6504);
        if (token_.tooLong) fail(6101);
        if (int code = integerValue(token_.view(), count)) fail(code);
        if (count < 1) fail(6502);
        // The counter of repetitions is 16 bits wide: a count it cannot hold
        // is refused as too large rather than cut to another number.
        if (count > REPEAT_LIMIT) fail(6100);
        afterCount = true;
        token_.clear();
        continue;
      }
      if (!token_.begun && (c == '\'' || c == '(')) {
        token_.begun = true;
        token_.form = c == '\'' ? TokenForm::quoted : TokenForm::parenthesised;
        enclosure = Enclosure::open;
        continue;
      }
      token_.append(c);
    }
    if (token_.form != TokenForm::plain) fail(6504);
    if (afterCount) repeatsLeft_ = static_cast<std::uint16_t>(count - 1);
    return token_;
  }

  InputLines lines_;
  LinePart part_{};
  std::size_t used_ = 0;
  bool inLine_ = false;  // a line is in hand and its end not yet reached
  Token token_;
  Separator separator_ = Separator::comma;
  std::uint16_t repeatsLeft_ = 0;
  bool endedByLineEnd_ = false;
};

}  // namespace

void listRead(std::initializer_list<ReadItem> items) {
  InputStatement statement;
  for (const ReadItem& item : items)
    if (!std::visit([&](auto target) { return statement.read(target); }, item)) break;
  statement.finish();
}

std::size_t readNameLine(char* into, std::size_t capacity, std::string_view unitName) {
  InputLines lines(Statement::open, unitName);
  // From the keyboard the answer is one read of at most 81 bytes; from
  // redirected input it is the whole line, of which `capacity` bytes are kept.
  const bool keyboard = lines.keyboard();
  LinePart part = lines.next(true, keyboard ? NAME_READ : LINE_READ, false);
  if (part.endOfFile) runTimeError(6501, Statement::open, unitName);
  std::size_t kept = 0;
  bool ended = false;
  for (;;) {
    for (std::size_t i = 0; i < part.length && !ended; ++i) {
      const char c = part.bytes[i];
      if (c == '\r' || c == '\n')
        ended = true;
      else if (kept < capacity)
        into[kept++] = c;
    }
    lines.consume(part.length);
    if (part.endsLine || keyboard) break;
    part = lines.next(false, LINE_READ, false);
    if (part.endOfFile) break;
  }
  return kept;
}

}  // namespace textio
