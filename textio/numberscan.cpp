// textio/numberscan.cpp — integer and real tokens of the free-form reader.
#include "textio/numberscan.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "textio/numeric.h"

namespace textio {

namespace {

constexpr std::size_t REAL_TOKEN_LIMIT = 100;
constexpr std::size_t SIGNIFICANT_DIGITS = 18;
constexpr std::uint64_t WORD_LIMIT = 0xFFFFFFFFu;
constexpr std::uint64_t DECIMAL_LIMIT = 0x7FFFFFFFu;
constexpr long EXPONENT_CAP = 99999;  // far past any single value, far from overflowing a long

bool isDigit(char c) { return c >= '0' && c <= '9'; }

unsigned digitValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned>(c - 'A') + 10;
  if (c >= 'a' && c <= 'z') return static_cast<unsigned>(c - 'a') + 10;
  return 99;
}

}  // namespace

std::optional<Error> integerValue(std::string_view text, std::int32_t& value) {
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
      if (radix) return Error::secondRadixMark;
      if (digits == 0) {
        base = 16;
      } else {
        if (tooLarge || magnitude < 2 || magnitude > 36) return Error::radixOutOfRange;
        base = magnitude;
      }
      radix = true;
      tooLarge = false;
      digits = 0;
      magnitude = 0;
      continue;
    }
    const unsigned d = digitValue(c);
    if (d >= base) return Error::invalidInteger;
    ++digits;
    // Held at 2^32 once past it: the value is refused anyway, and the
    // product stays far inside 64 bits.
    magnitude = std::min(magnitude * base + d, WORD_LIMIT + 1);
    if (magnitude > WORD_LIMIT) tooLarge = true;
  }
  if (tooLarge || (base == 10 && magnitude > DECIMAL_LIMIT)) return Error::integerOverflow;
  // Other bases store the 32 bits as they are; the sign applies to them all.
  std::uint32_t bits = static_cast<std::uint32_t>(magnitude);
  if (negative) bits = 0u - bits;
  value = static_cast<std::int32_t>(bits);
  return std::nullopt;
}

std::optional<Error> realValue(std::string_view text, float& value) {
  if (text.size() > REAL_TOKEN_LIMIT) return Error::invalidReal;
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
        if (!anyDigit) return Error::secondDecimalPoint;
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
      if (j == first) return Error::invalidReal;
      if (exponentNegative) exponent = -exponent;
      i = j;
    }
  }
  if (i < n) return Error::invalidReal;

  if (kept == 0) {
    // No mantissa digit reads as 0; zero digits keep their sign.
    value = anyDigit && negative ? -0.0f : 0.0f;
    return std::nullopt;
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
  if (magnitude > static_cast<double>(std::numeric_limits<float>::max())) return Error::realOverflow;
  const Extended x = negative ? -static_cast<Extended>(magnitude) : static_cast<Extended>(magnitude);
  value = roundToSingle(x);
  return std::nullopt;
}

}  // namespace textio
