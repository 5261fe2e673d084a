// tests/textio/errors_test.cpp — the list of numbered errors holds exactly the
// errors the programs document, each with its text: the one place where the
// texts are typed in; every other test takes them from the list.
#include <cstddef>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include <gtest/gtest.h>

#include "textio/errors.h"

namespace {

using textio::Error;

struct Documented {
  Error name;
  char letter;
  int number;
  std::string_view text;
};

// As the manual pages' diagnostics give them.
constexpr Documented DOCUMENTED[] = {
    // reading values
    {Error::integerOverflow, 'F', 6100, "integer overflow"},
    {Error::invalidInteger, 'F', 6101, "invalid integer"},
    {Error::secondDecimalPoint, 'F', 6102, "invalid number: second decimal point"},
    {Error::invalidReal, 'F', 6103, "invalid real"},
    {Error::realOverflow, 'F', 6104, "real overflow"},
    {Error::secondRadixMark, 'F', 6302, "invalid integer: second radix mark"},
    {Error::radixOutOfRange, 'F', 6303, "radix out of range"},
    {Error::consoleLineTooLong, 'F', 6407, "console line too long"},
    {Error::consoleReadFailed, 'F', 6500, "console read failed"},
    {Error::endOfFile, 'F', 6501, "end of file encountered"},
    {Error::repeatCountBelowOne, 'F', 6502, "repeat count less than 1"},
    {Error::twoRepeatCounts, 'F', 6503, "two repeat counts in one value"},
    {Error::textForNumber, 'F', 6504, "text or pair given for a number"},
    // writing records
    {Error::noFieldForValue, 'F', 6206, "no format item for the value"},
    // connecting, storing and closing the report
    {Error::openRefused, 'F', 6412, "file could not be opened"},
    {Error::alreadyConnected, 'F', 6413, "file already connected to another unit"},
    {Error::accessDenied, 'F', 6414, "access denied"},
    {Error::fileExists, 'F', 6415, "file already exists"},
    {Error::fileNotFound, 'F', 6416, "file or path not found"},
    {Error::tooManyOpenFiles, 'F', 6417, "too many open files"},
    {Error::tooManyUnits, 'F', 6418, "too many units connected"},
    {Error::writeRefused, 'F', 6421, "write refused by the system"},
    {Error::diskFull, 'F', 6422, "disk full"},
    {Error::outOfMemory, 'F', 6700, "out of memory"},
    // faults of ordinary arithmetic: 6100 plus the kind
    {Error::invalidOperation, 'M', 6101, "invalid"},
    {Error::denormalOperand, 'M', 6102, "denormal"},
    {Error::divideByZero, 'M', 6103, "divide by 0"},
    {Error::arithmeticOverflow, 'M', 6104, "overflow"},
    {Error::arithmeticUnderflow, 'M', 6105, "underflow"},
    {Error::inexactResult, 'M', 6106, "inexact"},
    {Error::unemulated, 'M', 6107, "unemulated"},
    {Error::squareRoot, 'M', 6108, "square root"},
    {Error::unnamedFault, 'M', 6109, ""},
    {Error::stackOverflow, 'M', 6110, "stack overflow"},
    {Error::stackUnderflow, 'M', 6111, "stack underflow"},
    {Error::explicitlyGenerated, 'M', 6112, "explicitly generated"},
    // math errors of the functions: 6200 plus the kind; underflow (4) and
    // partial loss (6) have no report
    {Error::domainError, 'M', 6201, "DOMAIN error"},
    {Error::singularityError, 'M', 6202, "SING error"},
    {Error::overflowError, 'M', 6203, "OVERFLOW error"},
    {Error::totalLossError, 'M', 6205, "TLOSS error"},
    // the start of a run
    {Error::noFloatingPointUnit, 'R', 6002, "floating-point support not loaded"},
};

std::string shown(char letter, int number) { return letter + std::to_string(number); }

TEST(ErrorList, HoldsEveryDocumentedErrorWithItsText) {
  for (const Documented& d : DOCUMENTED) {
    SCOPED_TRACE(shown(d.letter, d.number));
    const textio::ErrorEntry& entry = textio::entryOf(d.name);
    EXPECT_EQ(entry.letter, d.letter);
    EXPECT_EQ(entry.number, d.number);
    EXPECT_EQ(entry.text, d.text);
    // The lookup by number, as the fault kinds and math error kinds are reported.
    EXPECT_EQ(textio::findError(d.letter, d.number), &entry);
  }
}

TEST(ErrorList, HoldsNothingElse) {
  // Each name of the table stands for a different entry, and the table has as
  // many rows as the list: so every entry of the list is one of the table's.
  std::set<Error> names;
  for (const Documented& d : DOCUMENTED)
    EXPECT_TRUE(names.insert(d.name).second) << shown(d.letter, d.number) << " is in the table twice";
  EXPECT_EQ(std::size(textio::errorList), std::size(DOCUMENTED));
  // The kinds without a report have no entry to find.
  EXPECT_EQ(textio::findError('M', 6204), nullptr);
  EXPECT_EQ(textio::findError('M', 6206), nullptr);
}

TEST(ErrorList, NoLetterAndNumberTwice) {
  std::set<std::pair<char, int>> seen;
  for (const textio::ErrorEntry& entry : textio::errorList)
    EXPECT_TRUE(seen.insert({entry.letter, entry.number}).second) << shown(entry.letter, entry.number) << " twice";
}

}  // namespace
