// fuzz/listread_fuzz.cpp — the free-form input statement on arbitrary console
// bytes, with the item lists the programs read, and on generated numbers whose
// values are known beforehand.
//
// The first byte chooses the case, its low seven bits modulo 6; its top bit
// makes the console a keyboard in cases 0 to 3, and in cases 4 and 5 makes
// the statement a generated list of items instead.
//   0  one integer (the layer count)
//   1  an array of 0 to 10 reals (the resistivities or thicknesses)
//   2  four reals (R0, m, c, tau)
//   3  the whole layered-model dialog: a count, then that many reals, then one fewer
//   4  one generated integer token, value checked
//   5  four generated real tokens, values checked
//   4 or 5 with the top bit: 1 to 4 items, each an integer, a real or an array
//      section of 0 to 12 of either, with a generated value, null, slash or
//      repeat count for each element, and every element checked
// In cases 0 to 3 the second byte is the array's length in case 1; in the
// others, when not 0, it makes that read of standard input fail (counted
// from 1), which must end the run with F6500.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_run.h"
#include "textio/console.h"
#include "textio/inputlines.h"
#include "textio/listread.h"
#include "textio/units.h"

namespace {

using textio::Error;
using fuzzcheck::numberOf;

constexpr Error READ_ERRORS[] = {Error::integerOverflow,   Error::invalidInteger,     Error::secondDecimalPoint,
                                 Error::invalidReal,       Error::realOverflow,       Error::secondRadixMark,
                                 Error::radixOutOfRange,   Error::consoleReadFailed,  Error::endOfFile,
                                 Error::repeatCountBelowOne, Error::twoRepeatCounts, Error::textForNumber};
constexpr std::size_t CONSOLE_BUFFER = 132;

char programName[] = "mtforward";
char* commandLine[] = {programName, nullptr};

// After a statement the console unit must still describe its own buffer.
void checkConsoleUnit() {
  const textio::IoUnit& unit = textio::consoleInput();
  FUZZ_CHECK(unit.last < static_cast<std::ptrdiff_t>(CONSOLE_BUFFER), "input index past the console buffer");
  FUZZ_CHECK(unit.position <= CONSOLE_BUFFER, "input position past the console buffer");
}

// Any end of a run of input statements: orderly, or one READ report on CON.
void checkEnd(int code, bool keyboard) {
  const std::string& err = fuzzplatform::standardError();
  // The keyboard is read a console buffer at a time; redirected input is read ahead.
  FUZZ_CHECK(fuzzplatform::largestReadAsked() <= (keyboard ? CONSOLE_BUFFER : textio::READ_AHEAD),
             "a console read asked for more than its buffer");
  if (code == 0) {
    FUZZ_CHECK(err.empty(), "an orderly end wrote to standard error");
    return;
  }
  FUZZ_CHECK(code == 1, "an input statement ended with an exit code other than 0 or 1");
  std::optional<fuzzcheck::IoReport> report = fuzzcheck::parseIoReport(err);
  FUZZ_CHECK(report.has_value(), "standard error is not one run-time error report");
  FUZZ_CHECK(report->statement == "READ" && report->unit == "CON", "the report names another statement or unit");
  bool known = keyboard && report->code == numberOf(Error::consoleLineTooLong);
  for (Error error : READ_ERRORS) known = known || report->code == numberOf(error);
  FUZZ_CHECK(known, "the report's number is not one of the input errors");
}

fuzzcheck::IoReport reportOf() {
  std::optional<fuzzcheck::IoReport> report = fuzzcheck::parseIoReport(fuzzplatform::standardError());
  FUZZ_CHECK(report.has_value(), "standard error is not one run-time error report");
  return *report;
}

void arbitraryInput(int kind, bool keyboard, std::string input, std::uint8_t countByte) {
  fuzzcheck::context() = "case " + std::to_string(kind) + (keyboard ? " on a keyboard" : "") +
                         ", input: " + fuzzcheck::escaped(input);
  fuzzplatform::Console console{std::move(input), keyboard};
  if (kind != 1 && countByte != 0) console.failure = {fuzzplatform::InputFailure::readFails, countByte};
  int code = fuzzrun::run(console, 1, commandLine, [&] {
    switch (kind) {
      case 0: {
        std::int32_t layerCount = 0;
        textio::listRead({&layerCount});
        break;
      }
      case 1: {
        float values[10] = {};
        textio::listRead({std::span<float>(values).first(countByte % 11u)});
        break;
      }
      case 2: {
        float R0 = 0, m = 0, c = 0, tau = 0;
        textio::listRead({&R0, &m, &c, &tau});
        break;
      }
      default: {
        std::int32_t N = 0;
        float resistivity[10] = {}, thickness[10] = {};
        textio::listWrite({"tabaka say\x8Ds\x8D"});  // "tabaka sayısı", 13 bytes
        textio::listRead({&N});
        checkConsoleUnit();
        if (N < 1 || N > 10) return;
        textio::listWrite({"\x94zdiren\x87ler"});  // "özdirençler", 11 bytes
        textio::listRead({std::span<float>(resistivity).first(static_cast<std::size_t>(N))});
        checkConsoleUnit();
        textio::listWrite({"tabaka kal\x8Dnl\x8Dklar\x8D"});  // "tabaka kalınlıkları", 19 bytes
        textio::listRead({std::span<float>(thickness).first(static_cast<std::size_t>(N - 1))});
        break;
      }
    }
    checkConsoleUnit();
  });
  checkEnd(code, keyboard);
  if (kind != 3) FUZZ_CHECK(fuzzplatform::standardOutput().empty(), "an input statement with no prompt wrote output");
  if (fuzzplatform::inputFailureCame() && !fuzzplatform::inputFailureCameAtEnd())
    FUZZ_CHECK(code == 1 && reportOf().code == numberOf(Error::consoleReadFailed), "a failed read did not end the run with F6500");
}

struct IntegerToken {
  std::string text;  // empty: a null value, not a number
  bool overflow = false;  // 2^31 or more: F6100 expected
  std::int64_t value = 0;
};

// One decimal integer token: an optional sign and up to `digitsUpTo` digits.
IntegerToken makeIntegerToken(fuzzrun::Bytes& bytes, unsigned digitsUpTo = 22) {
  IntegerToken token;
  std::uint8_t sign = bytes.next() % 3;
  if (sign == 1) token.text += '+';
  if (sign == 2) token.text += '-';
  unsigned digits = bytes.next() % (digitsUpTo + 1);
  unsigned __int128 magnitude = 0;
  for (unsigned i = 0; i < digits; ++i) {
    char digit = static_cast<char>('0' + bytes.next() % 10u);
    token.text += digit;
    magnitude = magnitude * 10 + static_cast<unsigned>(digit - '0');
  }
  token.overflow = magnitude >= (static_cast<unsigned __int128>(1) << 31);
  if (!token.overflow) token.value = sign == 2 ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
  return token;
}

void generatedInteger(fuzzrun::Bytes bytes) {
  IntegerToken token = makeIntegerToken(bytes);
  if (token.text.empty()) return;
  std::string line = std::string(bytes.next() % 4u, ' ') + token.text;
  if (bytes.next() % 2) line += " 99 rest of the line";
  line += '\n';

  fuzzcheck::context() = "integer line: " + fuzzcheck::escaped(line);
  std::int32_t value = 12345;
  int code = fuzzrun::run({line, false}, 1, commandLine, [&] { textio::listRead({&value}); });
  checkEnd(code, false);
  if (token.overflow) {
    FUZZ_CHECK(code == 1 && reportOf().code == numberOf(Error::integerOverflow), "a decimal integer of 2^31 or more was not F6100");
    return;
  }
  FUZZ_CHECK(code == 0, "a valid decimal integer was refused");
  FUZZ_CHECK(value == token.value, "a decimal integer read as another value");
}

struct RealToken {
  std::string text;
  bool invalid = false;  // F6103 expected
  bool overflow = false;  // F6104 expected
  bool unsure = false;    // within a rounding of the largest single: either outcome
  double value = 0;
};

// A real token from its parts; the expected value comes from the C library's
// correctly rounded conversion of the same digits, cut to 18 significant ones.
RealToken makeRealToken(fuzzrun::Bytes& bytes) {
  RealToken token;
  std::string mantissa;  // digits and point as typed
  std::uint8_t sign = bytes.next() % 3;
  if (sign == 1) token.text += '+';
  if (sign == 2) token.text += '-';
  std::uint8_t shape = bytes.next();
  unsigned zeros = (shape & 0x80) ? bytes.next() % 120u : 0;  // leading zeros; may pass 100 bytes
  unsigned intDigits = bytes.next() % 13u, fracDigits = bytes.next() % 13u;
  std::string digitsText(zeros, '0');
  for (unsigned i = 0; i < intDigits; ++i) digitsText += static_cast<char>('0' + bytes.next() % 10u);
  bool point = (shape & 1) != 0;
  std::string fracText;
  if (point)
    for (unsigned i = 0; i < fracDigits; ++i) fracText += static_cast<char>('0' + bytes.next() % 10u);
  token.text += digitsText;
  if (point) token.text += '.' + fracText;

  long exponent = 0;
  switch ((shape >> 1) % 4) {
    case 0: break;  // no exponent
    default: {
      // A sign alone marks an exponent only after a mantissa digit.
      static constexpr char LETTERS[] = {'E', 'e', 'D', 'd', '+', '-'};
      bool hasDigit = zeros + intDigits + fracText.size() > 0;
      char letter = LETTERS[bytes.next() % (hasDigit ? 6u : 4u)];
      token.text += letter;
      bool negative = letter == '-';
      if (letter != '+' && letter != '-') {
        std::uint8_t expSign = bytes.next() % 3;
        if (expSign == 1) token.text += '+';
        if (expSign == 2) { token.text += '-'; negative = true; }
      }
      unsigned expDigits = (shape & 0x40) ? bytes.next() % 6u : 1 + bytes.next() % 2u;
      if (expDigits == 0) token.invalid = true;  // an exponent without digits
      for (unsigned i = 0; i < expDigits; ++i) {
        int digit = bytes.next() % 10;
        token.text += static_cast<char>('0' + digit);
        exponent = exponent * 10 + digit;
      }
      if (negative) exponent = -exponent;
      break;
    }
  }
  if (token.text.size() > 100) token.invalid = true;
  if (token.invalid) return token;

  // Significant digits beyond the 18th count only for the point's position.
  std::string all = digitsText + fracText;
  std::size_t first = all.find_first_not_of('0');
  if (first == std::string::npos) {
    token.value = 0;  // no mantissa digit, or only zeros
    return token;
  }
  for (std::size_t i = first + 18; i < all.size(); ++i) all[i] = '0';
  long pointShift = exponent - static_cast<long>(fracText.size());
  std::string canonical = all + "e" + std::to_string(pointShift);
  double value = std::strtod(canonical.c_str(), nullptr);
  if (sign == 2) value = -value;
  const double LARGEST = std::numeric_limits<float>::max();
  double above = std::nextafter(static_cast<double>(std::numeric_limits<float>::max()) * (1 + 0x1p-24), 0.0);
  if (std::fabs(value) > above) token.overflow = true;
  else if (std::fabs(value) > LARGEST) token.unsure = true;
  token.value = value;
  return token;
}

// Equal, or neighbours in the single-precision order; either sign of zero.
bool closeSingle(float got, double expected) {
  float want = static_cast<float>(expected);
  if (got == 0 && want == 0) return true;
  if (std::signbit(got) != std::signbit(want)) return false;
  std::uint32_t a, b;
  std::memcpy(&a, &got, 4);
  std::memcpy(&b, &want, 4);
  return (a > b ? a - b : b - a) <= 1;
}

void generatedReals(fuzzrun::Bytes bytes) {
  static constexpr const char* SEPARATORS[] = {" ", ",", " , ", "\n", "\t", "   "};
  RealToken tokens[4];
  std::string line;
  for (RealToken& token : tokens) {
    token = makeRealToken(bytes);
    line += token.text;
    line += SEPARATORS[bytes.next() % 6u];
  }
  line += '\n';
  // Tokens with no text at all would be null values: give them a digit.
  for (RealToken& token : tokens)
    if (token.text.empty()) return;

  fuzzcheck::context() = "real line: " + fuzzcheck::escaped(line);
  for (const RealToken& token : tokens) {
    char expected[64];
    std::snprintf(expected, sizeof expected, "%.9g", static_cast<double>(static_cast<float>(token.value)));
    fuzzcheck::context() += std::string("\n  ") + token.text + " -> " +
                            (token.invalid ? "F6103" : token.overflow ? "F6104" : token.unsure ? "either" : expected);
  }
  float values[4] = {-1, -2, -3, -4};
  int code = fuzzrun::run({line, false}, 1, commandLine,
                          [&] { textio::listRead({&values[0], &values[1], &values[2], &values[3]}); });
  checkEnd(code, false);
  for (float value : values) {
    char got[32];
    std::snprintf(got, sizeof got, " %.9g", static_cast<double>(value));
    fuzzcheck::context() += got;
  }
  // The values before the first bad token are stored; that token ends the run.
  for (int i = 0; i < 4; ++i) {
    const RealToken& token = tokens[i];
    if (token.unsure) return;
    if (token.invalid || token.overflow) {
      FUZZ_CHECK(code == 1, "an invalid or too large real was accepted");
      FUZZ_CHECK(reportOf().code == numberOf(token.invalid ? Error::invalidReal : Error::realOverflow), "a bad real gave the wrong error number");
      return;
    }
    FUZZ_CHECK(closeSingle(values[i], token.value), "a real read as another value");
  }
  FUZZ_CHECK(code == 0, "four valid reals were refused");
}

// What an element of a generated statement holds after it.
struct Expectation {
  enum What { unchanged, stored, refused, unsure } what = unchanged;
  double value = 0;
  Error error = Error::invalidReal;
};

Expectation expectInteger(const IntegerToken& token) {
  if (token.overflow) return {Expectation::refused, 0, Error::integerOverflow};
  return {Expectation::stored, static_cast<double>(token.value)};
}

Expectation expectReal(const RealToken& token) {
  if (token.invalid) return {Expectation::refused, 0, Error::invalidReal};
  if (token.overflow) return {Expectation::refused, 0, Error::realOverflow};
  if (token.unsure) return {Expectation::unsure};
  return {Expectation::stored, token.value};
}

// One element of a statement's items: a scalar, or one of an array section.
struct Element {
  std::int32_t* integer = nullptr;  // else a real
  float* real = nullptr;
  Expectation expected;
};

constexpr std::int32_t INT_BEFORE = 12345;  // every element starts here, so that a null shows
constexpr float REAL_BEFORE = -7.5f;
constexpr std::size_t MOST_ITEMS = 4, LONGEST_SECTION = 12;

void listReadItems(const std::vector<textio::ReadItem>& items) {
  switch (items.size()) {
    case 1: textio::listRead({items[0]}); break;
    case 2: textio::listRead({items[0], items[1]}); break;
    case 3: textio::listRead({items[0], items[1], items[2]}); break;
    default: textio::listRead({items[0], items[1], items[2], items[3]}); break;
  }
}

// A statement of scalars and array sections as the programs make them, on a
// generated line: per element a value token of its type, a null, a slash that
// ends the list there, or a repeat count over the next elements (of an
// integer token, which both types read, or of a null). A slash right after a
// repeated value ends the list once the repetitions are used.
void generatedItems(fuzzrun::Bytes bytes) {
  static constexpr const char* SEPARATORS[] = {" ", ",", " , ", "\n", "\t", "   ", "/"};
  std::int32_t integers[MOST_ITEMS][LONGEST_SECTION];
  float reals[MOST_ITEMS][LONGEST_SECTION];
  std::vector<textio::ReadItem> items;
  std::vector<Element> elements;
  std::string layout;
  const std::size_t itemCount = 1 + bytes.next() % MOST_ITEMS;
  for (std::size_t i = 0; i < itemCount; ++i) {
    const std::uint8_t kind = bytes.next() % 4;
    const bool integer = kind % 2 == 0;
    const bool section = kind >= 2;
    const std::size_t length = section ? bytes.next() % (LONGEST_SECTION + 1) : 1;
    for (std::size_t j = 0; j < LONGEST_SECTION; ++j) {
      integers[i][j] = INT_BEFORE;
      reals[i][j] = REAL_BEFORE;
    }
    for (std::size_t j = 0; j < length; ++j)
      elements.push_back(integer ? Element{&integers[i][j], nullptr, {}} : Element{nullptr, &reals[i][j], {}});
    if (integer)
      items.push_back(section ? textio::ReadItem(std::span<std::int32_t>(integers[i], length)) : &integers[i][0]);
    else
      items.push_back(section ? textio::ReadItem(std::span<float>(reals[i], length)) : &reals[i][0]);
    layout += std::string(integer ? " I" : " R") + (section ? "(" + std::to_string(length) + ")" : "");
  }

  // The line: each element's text and the separator after it. A null is a
  // comma after a comma (or at the start): after a blank the comma would be
  // part of the blank's separator.
  std::string line, separator;
  auto addNull = [&] {
    if (!line.empty() && separator != "," && separator != " , ") separator = ",";
    line += separator;
    separator = ",";
  };
  auto expectRepeated = [](const Element& element, const IntegerToken& token) -> Expectation {
    if (token.text.empty()) return {};
    if (element.integer != nullptr) return expectInteger(token);
    return {Expectation::stored, static_cast<double>(token.value)};
  };
  IntegerToken repeated;
  std::size_t repeatsLeft = 0;
  bool slash = false;
  for (Element& element : elements) {
    if (repeatsLeft > 0) {
      --repeatsLeft;
      element.expected = expectRepeated(element, repeated);
      continue;
    }
    // After a slash this element and all after it keep their values.
    if (slash) break;
    const std::uint8_t choice = bytes.next() % 16;
    std::string text;
    if (choice == 14) {
      separator += "/";
      slash = true;
      break;
    } else if (choice == 15) {
      repeatsLeft = bytes.next() % LONGEST_SECTION;
      repeated = makeIntegerToken(bytes, 9);
      text = std::to_string(repeatsLeft + 1) + "*" + repeated.text;
      element.expected = expectRepeated(element, repeated);
    } else if (choice == 13) {
      // a null
    } else if (element.integer != nullptr) {
      IntegerToken token = makeIntegerToken(bytes);
      text = token.text;
      if (!text.empty()) element.expected = expectInteger(token);
    } else {
      RealToken token = makeRealToken(bytes);
      text = token.text;
      if (!text.empty()) element.expected = expectReal(token);
    }
    if (text.empty()) {
      addNull();
    } else {
      line += separator + text;
      separator = SEPARATORS[bytes.next() % 7u];
      slash = separator == "/";
    }
  }
  line += separator;
  if (bytes.next() % 2) line += " 7 rest of the line";
  line += '\n';

  fuzzcheck::context() = "items" + layout + ", line: " + fuzzcheck::escaped(line);
  int code = fuzzrun::run({line, false}, 1, commandLine, [&] { listReadItems(items); });
  checkEnd(code, false);
  for (const Element& element : elements) {
    char shown[48];
    if (element.integer != nullptr)
      std::snprintf(shown, sizeof shown, " %d", *element.integer);
    else
      std::snprintf(shown, sizeof shown, " %.9g", static_cast<double>(*element.real));
    fuzzcheck::context() += shown;
  }
  // The values before the first bad token are stored, that token ends the
  // run, and the elements after it are untouched.
  bool ended = false;
  for (std::size_t i = 0; i < elements.size(); ++i) {
    const Element& element = elements[i];
    const Expectation& expected = element.expected;
    fuzzcheck::context() += "\nelement " + std::to_string(i) + " expected " + std::to_string(expected.what) + " " +
                            std::to_string(expected.value);
    if (ended || expected.what == Expectation::unchanged) {
      FUZZ_CHECK(element.integer != nullptr ? *element.integer == INT_BEFORE : *element.real == REAL_BEFORE,
                 "an element without a value, or after a slash or a bad token, was changed");
      continue;
    }
    if (expected.what == Expectation::unsure) return;
    if (expected.what == Expectation::refused) {
      FUZZ_CHECK(code == 1 && reportOf().code == numberOf(expected.error), "a bad token in a list of items was not its error");
      ended = true;
      continue;
    }
    FUZZ_CHECK(element.integer != nullptr ? static_cast<double>(*element.integer) == expected.value
                                          : closeSingle(*element.real, expected.value),
               "an element of a list of items read as another value");
  }
  if (!ended) FUZZ_CHECK(code == 0, "a list of valid items was refused");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  bool keyboard = (data[0] & 0x80) != 0;
  int kind = (data[0] & 0x7F) % 6;
  fuzzrun::Bytes rest{data + 1, size - 1};
  switch (kind) {
    case 4: keyboard ? generatedItems(rest) : generatedInteger(rest); break;
    case 5: keyboard ? generatedItems(rest) : generatedReals(rest); break;
    default:
      arbitraryInput(kind, keyboard, std::string(reinterpret_cast<const char*>(data + 2), size - 2), data[1]);
      break;
  }
  return 0;
}
