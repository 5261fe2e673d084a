// fuzz/formatfixed_fuzz.cpp — the fixed-point field of any single value, width
// and decimals, against an expectation formed independently: the exact
// decimal expansion from the C library, cut to 16 digits, then the shown value
// built as an integer count of the field's last decimal place. A value that is
// not finite (an infinity or any NaN) fills the field with asterisks.
//
// Input: four bytes of the value's bit pattern, then one byte each for the
// width (1 to 256) and the decimals (0 to 200).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_run.h"
#include "fuzz/platform_fuzz.h"
#include "textio/format.h"
#include "textio/platform.h"

namespace {

constexpr std::size_t SIGNIFICANT = 16;  // digits of the decimal form
constexpr int SHOWN = 7;                 // significant digits a single ever shows

// Digits of |value| (no trailing zeros) and e such that |value| = 0.D × 10^e;
// exact, since every single has fewer than 130 significant decimal digits.
void exactDecimal(float value, std::string& digits, int& e) {
  char text[160];
  std::snprintf(text, sizeof text, "%.130e", std::fabs(static_cast<double>(value)));
  digits.clear();
  char* cursor = text;
  for (; *cursor != 'e'; ++cursor)
    if (*cursor != '.') digits += *cursor;
  e = std::atoi(cursor + 1) + 1;
  digits.erase(digits.find_last_not_of('0') + 1);
}

// Adds one to a digit string; true when the carry left the first digit.
bool increment(std::string& digits) {
  for (std::size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return false;
    }
    digits[i] = '0';
  }
  digits.insert(digits.begin(), '1');
  return true;
}

struct Decimal {
  std::string digits;  // no trailing zeros; empty for zero
  int e = 0;
};

// The exact expansion rounded to 16 digits. A tie in the binary value itself
// may go either way (half up or half even); both forms are candidates.
std::set<std::pair<std::string, int>> sixteenDigitForms(float value) {
  std::set<std::pair<std::string, int>> forms;
  if (value == 0) {
    forms.insert({"", 0});
    return forms;
  }
  std::string exact;
  int e = 0;
  exactDecimal(value, exact, e);
  if (exact.size() <= SIGNIFICANT) {
    forms.insert({exact, e});
    return forms;
  }
  std::string head = exact.substr(0, SIGNIFICANT);
  std::string tail = exact.substr(SIGNIFICANT);
  bool tie = tail[0] == '5' && tail.find_first_not_of('0', 1) == std::string::npos;
  auto add = [&](bool up) {
    std::string digits = head;
    int exponent = e;
    if (up && increment(digits)) ++exponent;
    digits.erase(digits.find_last_not_of('0') + 1);
    forms.insert({digits, exponent});
  };
  if (tie) {
    add(true);
    add((head.back() - '0') % 2 == 1);
  } else {
    add(tail[0] >= '5');
  }
  return forms;
}

// The field for a value 0.D × 10^e: the shown value is an integer S of units
// of 10^-d, from D rounded half up to min(e + d, 7) digits.
std::string expectedField(bool negative, const std::string& D, int e, int w, int d) {
  std::string S;
  if (!D.empty() && e >= -d) {
    int n = e + d;
    int k = std::min(n, SHOWN);
    std::string kept = D.substr(0, static_cast<std::size_t>(k));
    kept.resize(static_cast<std::size_t>(k), '0');
    if (D.size() > static_cast<std::size_t>(k) && D[static_cast<std::size_t>(k)] >= '5') increment(kept);
    S = kept + std::string(static_cast<std::size_t>(n - k), '0');
  }
  bool zero = S.find_first_not_of('0') == std::string::npos;
  std::size_t decimals = static_cast<std::size_t>(d);
  if (S.size() < decimals) S.insert(0, decimals - S.size(), '0');
  std::string whole = S.substr(0, S.size() - decimals);
  whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
  if (whole.empty() && d == 0) whole = "0";
  std::string text = (negative && !zero ? "-" : "") + whole + "." + S.substr(S.size() - decimals);
  std::size_t width = static_cast<std::size_t>(w);
  if (text.size() > width) return std::string(width, '*');
  return std::string(width - text.size(), ' ') + text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 6) return 0;
  float value;
  std::memcpy(&value, data, 4);
  int w = 1 + data[4];
  int d = data[5] % 201;

  std::string field;
  textio::platform::clearFloatingPointExceptions();
  textio::platform::setControlWord(fuzzrun::PROGRAM_CONTROL_WORD);
  try {
    field = textio::formatFixed(value, w, d);
  } catch (const fuzzplatform::ProcessExit&) {
    FUZZ_CHECK(false, "formatFixed ended the run");
  }
  textio::platform::clearFloatingPointExceptions();
  textio::platform::setControlWord(fuzzrun::QUIET_CONTROL_WORD);

  char described[128];
  std::snprintf(described, sizeof described, "value %.9g (%a), width %d, decimals %d, field \"", static_cast<double>(value),
                static_cast<double>(value), w, d);
  fuzzcheck::context() = described + field + "\"";
  if (!std::isfinite(value)) {
    FUZZ_CHECK(field == std::string(static_cast<std::size_t>(w), '*'), "a value that is not finite did not fill its field with asterisks");
    FUZZ_CHECK(textio::decimalForm(value).count == 0, "a value that is not finite has decimal digits");
    return 0;
  }
  for (const auto& [D, e] : sixteenDigitForms(value))
    fuzzcheck::context() += "\n  0." + D + "E" + std::to_string(e) + " gives \"" + expectedField(value < 0, D, e, w, d) + "\"";
  FUZZ_CHECK(field.size() == static_cast<std::size_t>(w), "the field is not exactly w characters");
  FUZZ_CHECK(field.find_first_not_of(" -.0123456789*") == std::string::npos, "a stray character in the field");

  bool matched = false;
  for (const auto& [D, e] : sixteenDigitForms(value))
    matched = matched || field == expectedField(value < 0, D, e, w, d);
  FUZZ_CHECK(matched, "the field differs from the rounded value");

  // The shown text reads back within half a unit of its last shown place.
  if (field[0] != '*') {
    long double shown = std::strtold(field.c_str(), nullptr);
    int e = 0;
    std::string digits;
    if (value != 0) exactDecimal(value, digits, e);
    long double unit = std::pow(10.0L, static_cast<long double>(std::max(-d, e - SHOWN)));
    long double error = std::fabs(shown - static_cast<long double>(value));
    FUZZ_CHECK(error <= unit * 0.5L * (1 + 1e-6L), "the text does not read back as the value");
  }
  return 0;
}
