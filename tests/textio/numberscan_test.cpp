// tests/textio/numberscan_test.cpp — the reader's number converters on plain
// token texts: integers in every radix, reals through double to single, and
// the error each malformed or oversized token is.
#include <bit>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/error_reports.h"
#include "textio/numberscan.h"
#include "textio/numeric.h"

namespace {

using textio::Error;

// Every variable starts here, so that a value left unchanged shows.
constexpr std::int32_t INT_BEFORE = -7;
constexpr float REAL_BEFORE = -7.5f;

constexpr float LARGEST = std::numeric_limits<float>::max();  // (2 - 2^-23) × 2^127

// The converters run as in a program: under the run's control word, where an
// overflow at a store would end the run.
class NumberScan : public testing::Test {
 protected:
  static void SetUpTestSuite() { textio::startFloatingPoint(); }
};

// One token: the value it converts to, or the error it is.
template <class Value>
struct ConversionCase {
  std::string text;
  std::variant<Value, Error> expected;
  const char* rule;
};

std::string shown(std::int32_t value) { return std::to_string(value); }
// A single as nine digits, which tell any two singles apart, and its bits,
// which show the sign of a zero.
std::string shown(float value) {
  char text[48];
  std::snprintf(text, sizeof text, "%.9g (%08X)", static_cast<double>(value), std::bit_cast<std::uint32_t>(value));
  return text;
}

// Each token converted into a variable that starts at `before`: a refused
// token must leave it as it was.
template <class Value>
void checkConversions(const std::vector<ConversionCase<Value>>& cases,
                      std::optional<Error> (*convert)(std::string_view, Value&), Value before) {
  for (const ConversionCase<Value>& c : cases) {
    SCOPED_TRACE(std::string(c.rule) + " — token \"" + c.text.substr(0, 40) + "\"");
    Value value = before;
    const std::optional<Error> error = convert(c.text, value);
    if (const Value* expected = std::get_if<Value>(&c.expected)) {
      EXPECT_EQ(error, std::nullopt);
      EXPECT_EQ(shown(value), shown(*expected));
    } else {
      EXPECT_EQ(error, std::get<Error>(c.expected));
      EXPECT_EQ(shown(value), shown(before)) << "a refused token changed the variable";
    }
  }
}

const std::vector<ConversionCase<std::int32_t>> INTEGER_CASES = {
    {"16#A", 10, "radix form"},
    {"2147483647", 2147483647, "the largest of the 32-bit range"},
    {"-2147483647", -2147483647, "the most negative decimal value taken"},
    {"+12", 12, "a plus sign"},
    {"2147483648", Error::integerOverflow, "2^31 in decimal"},
    {"-2147483648", Error::integerOverflow, "-2^31 in decimal"},
    {"99999999999999999999", Error::integerOverflow, "far beyond 32 bits"},
    {"+", 0, "a lone sign reads as 0"},
    {"-", 0, "a lone minus reads as 0"},
    {"#FF", 255, "radix 16 by default"},
    {"2#1010", 10, "radix 2"},
    {"36#Zz", 1295, "radix 36, letters in either case"},
    {"-16#A", -10, "the sign applies to the whole"},
    {"16#FFFFFFFF", -1, "other bases store the 32 bits as they are"},
    {"16#80000000", std::numeric_limits<std::int32_t>::min(), "the sign bit alone"},
    {"-16#FFFFFFFF", 1, "negating all 32 bits"},
    {"8#37777777777", -1, "octal, all 32 bits"},
    {"16#100000000", Error::integerOverflow, "beyond 32 bits in base 16"},
    {"10#2147483648", Error::integerOverflow, "base 10 written as a radix"},
    {"37#1", Error::radixOutOfRange, "radix above 36"},
    {"1#0", Error::radixOutOfRange, "radix below 2"},
    {"99999999999#1", Error::radixOutOfRange, "a radix too large for 32 bits"},
    {"16#A#1", Error::secondRadixMark, "a second radix mark"},
    {"1.5", Error::invalidInteger, "a point in an integer"},
    {"2#102", Error::invalidInteger, "a digit outside the radix"},
    {"16#-1", Error::invalidInteger, "a sign after the radix mark"},
    {"1E5", Error::invalidInteger, "an exponent in an integer"},
    {"+-1", Error::invalidInteger, "a second sign"},
};

TEST_F(NumberScan, IntegerValue) { checkConversions(INTEGER_CASES, textio::integerValue, INT_BEFORE); }

// The expected singles are the conversion's rule worked by hand: the decimal
// value rounded to the nearest double, that rounded to the nearest single.
// Where two roundings differ from one, the value is written exactly in hex.
const std::vector<ConversionCase<float>> REAL_CASES = {
    {"abc", Error::invalidReal, "letters for a real"},
    {"1E", Error::invalidReal, "an exponent letter without digits"},
    {"3.5E38", Error::realOverflow, "beyond the largest single"},
    {"1.5+3", 1500.0f, "a sign starts an exponent"},
    {"2-1", 0.2f, "a minus starts a negative exponent"},
    {"1.5d-3", 0.0015f, "an exponent letter with a sign"},
    {"1.5E3", 1500.0f, "E"},
    {"1.5e3", 1500.0f, "e"},
    {"1.5D3", 1500.0f, "D"},
    {"1.5d3", 1500.0f, "d"},
    {".5", 0.5f, "a point before the digits"},
    {"5.", 5.0f, "a point after the digits"},
    {"7", 7.0f, "an integer token is a real"},
    {".", 0.0f, "a lone point reads as 0"},
    {"+", 0.0f, "a lone sign reads as 0"},
    {"E5", 0.0f, "an exponent alone reads as 0"},
    {"-0", -0.0f, "a zero keeps its sign"},
    // 1 + 2^-24, the midpoint of 1 and the next single, is a double: the
    // double rounding goes to even.
    {"1.00000005960464478", 1.0f, "formed in double, then rounded to single"},
    {"1.0000000596046449", 0x1.000002p0f, "just above the double midpoint"},
    {"1.0000000596046448865", 1.0f, "only 18 significant digits count"},
    {"12345678901234567890", 1.23456794e19f, "digits past the 18th move the point"},
    {"0.000000000000000000001234", 1.23399999e-21f, "leading zeros are not significant"},
    {"1E-45", 0x1p-149f, "too small: the nearest single, the smallest subnormal, no error"},
    {"1E-50", 0.0f, "too small: zero, no error"},
    {"0E99999", 0.0f, "zero with a huge exponent"},
    {"3.4028234663852886E38", LARGEST, "the largest single"},
    {"3.4028234E38", LARGEST, "rounded to the largest single"},
    {"3.40282347E38", Error::realOverflow, "above the largest single though it would round to it"},
    {"-3.40282347E38", Error::realOverflow, "the magnitude counts"},
    {"1E99999999999", Error::realOverflow, "a huge exponent"},
    {"1+", Error::invalidReal, "a sign without exponent digits"},
    {"1E+", Error::invalidReal, "an exponent sign without digits"},
    {"E", Error::invalidReal, "an exponent letter alone"},
    {"1.5.3", Error::invalidReal, "bytes left after the number"},
    {"1.5X", Error::invalidReal, "a letter after the number"},
    {"1.5E3.2", Error::invalidReal, "a point in the exponent"},
    {"..", Error::secondDecimalPoint, "a second point before any digit"},
    {"-..5", Error::secondDecimalPoint, "a second point after a sign"},
    {std::string(99, '0') + "1", 1.0f, "a real of 100 bytes"},
    {std::string(100, '0') + "1", Error::invalidReal, "a real of 101 bytes"},
};

TEST_F(NumberScan, RealValue) { checkConversions(REAL_CASES, textio::realValue, REAL_BEFORE); }

}  // namespace
