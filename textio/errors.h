// textio/errors.h — every numbered error of the run-time library with its text, in one list.
// The reports, the tests, the fuzz targets and the manual-page check all read this list;
// no error number or text is written anywhere else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// X(name, letter, number, text). The F numbers are the I/O errors, reported
// with their statement and unit; the M61 numbers the floating-point errors of
// ordinary arithmetic, 6100 plus the unit's fault kind; the M62 numbers the
// math errors of the functions, 6200 plus the kind, reported after the
// function's name (kinds 4 and 6 have no report); R6002 the missing unit.
#define TEXTIO_ERROR_LIST(X)                                                                  \
  X(integerOverflow, 'F', 6100, "integer overflow")                                           \
  X(invalidInteger, 'F', 6101, "invalid integer")                                             \
  X(secondDecimalPoint, 'F', 6102, "invalid number: second decimal point")                    \
  X(invalidReal, 'F', 6103, "invalid real")                                                   \
  X(realOverflow, 'F', 6104, "real overflow")                                                 \
  X(noFieldForValue, 'F', 6206, "no format item for the value")                               \
  X(secondRadixMark, 'F', 6302, "invalid integer: second radix mark")                         \
  X(radixOutOfRange, 'F', 6303, "radix out of range")                                         \
  X(consoleLineTooLong, 'F', 6407, "console line too long")                                   \
  X(openRefused, 'F', 6412, "file could not be opened")                                       \
  X(alreadyConnected, 'F', 6413, "file already connected to another unit")                    \
  X(accessDenied, 'F', 6414, "access denied")                                                 \
  X(fileExists, 'F', 6415, "file already exists")                                             \
  X(fileNotFound, 'F', 6416, "file or path not found")                                        \
  X(tooManyOpenFiles, 'F', 6417, "too many open files")                                       \
  X(tooManyUnits, 'F', 6418, "too many units connected")                                      \
  X(writeRefused, 'F', 6421, "write refused by the system")                                   \
  X(diskFull, 'F', 6422, "disk full")                                                         \
  X(consoleReadFailed, 'F', 6500, "console read failed")                                      \
  X(endOfFile, 'F', 6501, "end of file encountered")                                          \
  X(repeatCountBelowOne, 'F', 6502, "repeat count less than 1")                               \
  X(twoRepeatCounts, 'F', 6503, "two repeat counts in one value")                             \
  X(textForNumber, 'F', 6504, "text or pair given for a number")                              \
  X(outOfMemory, 'F', 6700, "out of memory")                                                  \
  X(invalidOperation, 'M', 6101, "invalid")                                                   \
  X(denormalOperand, 'M', 6102, "denormal")                                                   \
  X(divideByZero, 'M', 6103, "divide by 0")                                                   \
  X(arithmeticOverflow, 'M', 6104, "overflow")                                                \
  X(arithmeticUnderflow, 'M', 6105, "underflow")                                              \
  X(inexactResult, 'M', 6106, "inexact")                                                      \
  X(unemulated, 'M', 6107, "unemulated")                                                      \
  X(squareRoot, 'M', 6108, "square root")                                                     \
  X(unnamedFault, 'M', 6109, "")                                                              \
  X(stackOverflow, 'M', 6110, "stack overflow")                                               \
  X(stackUnderflow, 'M', 6111, "stack underflow")                                             \
  X(explicitlyGenerated, 'M', 6112, "explicitly generated")                                   \
  X(domainError, 'M', 6201, "DOMAIN error")                                                   \
  X(singularityError, 'M', 6202, "SING error")                                                \
  X(overflowError, 'M', 6203, "OVERFLOW error")                                               \
  X(totalLossError, 'M', 6205, "TLOSS error")                                                 \
  X(noFloatingPointUnit, 'R', 6002, "floating-point support not loaded")

namespace textio {

// The errors by name; each names its entry of errorList.
enum class Error : std::uint8_t {
#define TEXTIO_ERROR_NAME(name, letter, number, text) name,
  TEXTIO_ERROR_LIST(TEXTIO_ERROR_NAME)
#undef TEXTIO_ERROR_NAME
};

struct ErrorEntry {
  char letter;
  std::uint16_t number;
  std::string_view text;  // the report's short description; may be empty
};

inline constexpr ErrorEntry errorList[] = {
#define TEXTIO_ERROR_ENTRY(name, letter, number, text) {letter, number, text},
    TEXTIO_ERROR_LIST(TEXTIO_ERROR_ENTRY)
#undef TEXTIO_ERROR_ENTRY
};

constexpr const ErrorEntry& entryOf(Error error) { return errorList[static_cast<std::size_t>(error)]; }

constexpr bool isListed(char letter, int number) {
  for (const ErrorEntry& entry : errorList)
    if (entry.letter == letter && entry.number == number) return true;
  return false;
}

// The entry of a letter and number, as the unit's fault kinds and the
// functions' error kinds are numbered; nullptr when the list has none.
constexpr const ErrorEntry* findError(char letter, int number) {
  for (const ErrorEntry& entry : errorList)
    if (entry.letter == letter && entry.number == number) return &entry;
  return nullptr;
}

}  // namespace textio
