// textio/listread.cpp — the free-form input statement.
#include "textio/listread.h"

#include <cstddef>
#include <string_view>

#include "textio/end.h"
#include "textio/inputlines.h"
#include "textio/numberscan.h"
#include "textio/platform.h"
#include "textio/units.h"

namespace textio {

namespace {

constexpr std::size_t TOKEN_CAPACITY = 260;
constexpr std::int32_t REPEAT_LIMIT = 65535;
constexpr std::size_t LINE_READ = InputLines::LINE_READ;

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
  InputStatement() : lines_(consoleInput(), Statement::read, consoleInput().unitName()) {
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
    lines_.takeUsed();
  }

 private:
  [[noreturn]] void fail(Error error) { runTimeError(error, Statement::read, consoleInput().unitName()); }

  void store(const Token& token, std::int32_t& target) {
    if (token.tooLong) fail(Error::invalidInteger);
    std::int32_t value = 0;
    if (auto error = integerValue(token.view(), value)) fail(*error);
    target = value;
  }
  void store(const Token& token, float& target) {
    if (token.tooLong) fail(Error::invalidReal);
    float value = 0;
    if (auto error = realValue(token.view(), value)) fail(*error);
    target = value;
  }

  void release() {
    if (part_.length > 0) lines_.consume();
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

  // Blanks before a value are passed over: whole blank lines at a line start,
  // read ahead, in one scan, and the blanks of the part in hand. Their line
  // ends finish their lines as any line end does.
  void skipBlanks() {
    if (!inLine_) {
      release();
      if (lines_.skipBlankLines()) consoleInput().lineOpen = false;
    }
    used_ += leadingBlanks(part_.bytes + used_, part_.length - used_);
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
      if (!token_.begun && !afterCount && enclosure == Enclosure::none) skipBlanks();
      const int next = nextByte();
      if (next < 0) fail(Error::endOfFile);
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
        if (afterCount) fail(Error::twoRepeatCounts);
        if (token_.form != TokenForm::plain) fail(Error::textForNumber);
        if (token_.tooLong) fail(Error::invalidInteger);
        if (auto error = integerValue(token_.view(), count)) fail(*error);
        if (count < 1) fail(Error::repeatCountBelowOne);
        // The counter of repetitions is 16 bits wide: a count it cannot hold
        // is refused as too large rather than cut to another number.
        if (count > REPEAT_LIMIT) fail(Error::integerOverflow);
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
    if (token_.form != TokenForm::plain) fail(Error::textForNumber);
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

}  // namespace textio
