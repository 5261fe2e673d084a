// scripts/check_decimal_form.cpp — one part of the single-precision bit
// patterns: the decimal form formatFixed builds on, and the field of every
// fixed-point item of the two programs' layouts, against the forms the
// printf-based rendering gave. That rendering is kept here as it was, split
// at its decimal form so that printf runs once per pattern.
//
//   check_decimal_form PARTS INDEX   (patterns INDEX·2^32/PARTS up to the next part)
//
// Prints "patterns P finite F not-finite N differences D"; the first few
// differences go to standard error. Exit status 1 when there is one.
#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "textio/format.h"

namespace {

constexpr int SHOWN_DIGITS = 7;

struct PrintfForm {
  char D[17] = {'0'};
  int count = 1;
  int e = 0;
  bool minus = false;
};

// The decimal form of the printf-based rendering.
PrintfForm printfForm(float value) {
  PrintfForm form;
  char* D = form.D;
  int& count = form.count;
  int& e = form.e;
  bool& minus = form.minus;
  if (value != 0.0f) {
    minus = std::signbit(value);
    char scratch[40];
    std::snprintf(scratch, sizeof scratch, "%.15e", static_cast<double>(value));
    const char* p = scratch;
    count = 0;
    for (; *p != 'e'; ++p)
      if (*p >= '0' && *p <= '9') D[count++] = *p;
    e = std::atoi(p + 1) + 1;
    while (count > 1 && D[count - 1] == '0') --count;
  }
  return form;
}

// The rest of the printf-based rendering, from its decimal form on.
std::string printfField(float value, PrintfForm form, int width, int decimals) {
  const std::size_t w = static_cast<std::size_t>(width);
  if (!std::isfinite(value)) return std::string(w, '*');
  const int d = decimals;
  char* D = form.D;
  int count = form.count;
  int e = form.e;
  bool minus = form.minus;

  if (e < -d) {
    count = 0;
    e = -d;
  } else {
    const int n = e + d;
    const int keep = std::min(n, SHOWN_DIGITS);
    if (count > keep) {
      const bool up = D[keep] >= '5';
      count = keep;
      if (keep == 0) {
        if (up) {
          D[0] = '1';
          count = 1;
          ++e;
        }
      } else if (up) {
        int i = keep - 1;
        while (i >= 0 && D[i] == '9') D[i--] = '0';
        if (i >= 0) {
          ++D[i];
        } else {
          D[0] = '1';
          ++e;
        }
      }
    }
  }
  if (std::all_of(D, D + count, [](char digit) { return digit == '0'; })) minus = false;

  std::string text;
  int next = 0;
  auto digit = [&] { return next < count ? D[next++] : '0'; };
  if (minus) text += '-';
  if (e > 0) {
    for (int i = 0; i < e; ++i) text += digit();
  } else if (d == 0) {
    text += '0';
  }
  text += '.';
  if (e < 0) {
    text.append(static_cast<std::size_t>(-e), '0');
    for (int i = 0; i < d + e; ++i) text += digit();
  } else {
    for (int i = 0; i < d; ++i) text += digit();
  }

  if (text.size() > w) return std::string(w, '*');
  text.insert(0, w - text.size(), ' ');
  return text;
}

struct Shape {
  int width, decimals;
};

// Every fixed-point item of the two programs' report layouts.
constexpr Shape SHAPES[] = {
    {10, 2}, {16, 5}, {10, 3}, {10, 4},                    // the sounding report
    {5, 1},  {6, 4},  {5, 3},  {6, 3},  {15, 5}, {12, 3}, {12, 2},  // the spectrum report
};

int differences = 0;

void differ(std::uint32_t bits, const std::string& what) {
  if (++differences <= 5) std::fprintf(stderr, "pattern %08" PRIx32 ": %s\n", bits, what.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s PARTS INDEX\n", argv[0]);
    return 2;
  }
  const std::uint64_t parts = std::strtoull(argv[1], nullptr, 10);
  const std::uint64_t index = std::strtoull(argv[2], nullptr, 10);
  if (parts == 0 || index >= parts) {
    std::fprintf(stderr, "%s: INDEX must be below PARTS\n", argv[0]);
    return 2;
  }
  const std::uint64_t all = std::uint64_t{1} << 32;
  const std::uint64_t first = all * index / parts;
  const std::uint64_t last = all * (index + 1) / parts;

  std::uint64_t finite = 0, notFinite = 0;
  char field[64];
  for (std::uint64_t pattern = first; pattern < last; ++pattern) {
    const std::uint32_t bits = static_cast<std::uint32_t>(pattern);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    PrintfForm old;
    if (std::isfinite(value)) {
      ++finite;
      old = printfForm(value);
      const textio::DecimalForm form = textio::decimalForm(value);
      if (form.minus != old.minus || form.exponent != old.e || form.count != old.count ||
          std::string_view(form.digits, static_cast<std::size_t>(form.count)) !=
              std::string_view(old.D, static_cast<std::size_t>(old.count)))
        differ(bits, "0." + std::string(old.D, static_cast<std::size_t>(old.count)) + "E" +
                         std::to_string(old.e) + " from printf, 0." +
                         std::string(form.digits, static_cast<std::size_t>(std::max(form.count, 0))) + "E" +
                         std::to_string(form.exponent) + " now");
    } else {
      // Neither rendering forms a decimal form here: the field is asterisks.
      ++notFinite;
    }
    for (const Shape& shape : SHAPES) {
      const std::string expected = printfField(value, old, shape.width, shape.decimals);
      const std::string_view shown = textio::formatFixed(value, shape.width, shape.decimals, field);
      if (shown != expected)
        differ(bits, std::to_string(shape.width) + "." + std::to_string(shape.decimals) + " \"" + expected +
                         "\" from printf, \"" + std::string(shown) + "\" now");
    }
  }
  std::printf("patterns %" PRIu64 " finite %" PRIu64 " not-finite %" PRIu64 " differences %d\n", last - first,
              finite, notFinite, differences);
  return differences == 0 ? 0 : 1;
}
