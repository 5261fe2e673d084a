// textio/format.cpp — the layout walker and the fixed-point rendering.
#include "textio/format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "textio/end.h"
#include "textio/units.h"

namespace textio {

namespace {

// Single-precision values never show more than this many significant digits;
// further positions show "0".
constexpr int SHOWN_DIGITS = 7;

// One record being built: skipped columns become blanks only when something
// is placed after them, so a record never ends in blanks from a Skip.
class RecordWriter {
 public:
  explicit RecordWriter(IoUnit& unit) : unit_(unit) {}

  void skip(int columns) { pendingSkip_ += static_cast<std::size_t>(columns); }

  void place(std::string_view bytes) {
    static constexpr std::string_view BLANKS = "                                ";
    while (pendingSkip_ > 0) {
      std::size_t count = std::min(pendingSkip_, BLANKS.size());
      putRecordBytes(unit_, BLANKS.substr(0, count));
      pendingSkip_ -= count;
    }
    putRecordBytes(unit_, bytes);
  }

  void end() {
    pendingSkip_ = 0;
    endRecord(unit_);
  }

 private:
  IoUnit& unit_;
  std::size_t pendingSkip_ = 0;
};

// Interprets items from `current` on up to the next Fixed item, which is
// returned with `current` moved past it. At the end of the item list the
// layout reverts when `revert` is set; otherwise the walk stops there and
// nullptr is returned. A layout that cannot reach a Fixed item again after
// reverting cannot take the value: F6206.
const FormatItem* nextField(const FormatSpec& spec, std::size_t& current, RecordWriter& record,
                            bool revert, const IoUnit& unit) {
  bool reverted = false;
  for (;;) {
    if (current == spec.items.size()) {
      if (!revert) return nullptr;
      if (spec.reversionIndex == FormatSpec::NO_REVERSION || reverted)
        runTimeError(Error::noFieldForValue, Statement::write, unit.unitName());
      record.end();
      current = static_cast<std::size_t>(spec.reversionIndex);
      reverted = true;
      continue;
    }
    const FormatItem& item = spec.items[current];
    switch (item.kind) {
      case FormatItem::Literal:
        record.place(item.text);
        break;
      case FormatItem::Skip:
        record.skip(item.columns);
        break;
      case FormatItem::NewRecord:
        record.end();
        break;
      case FormatItem::Fixed:
        ++current;
        return &item;
    }
    ++current;
  }
}

}  // namespace

void formattedWrite(int number, const FormatSpec& spec, std::span<const float> values) {
  IoUnit& unit = resolveUnit(number, Direction::output);
  RecordWriter record(unit);
  std::size_t current = 0;
  const FormatItem* field = nullptr;
  int repetitionsLeft = 0;
  for (float value : values) {
    if (repetitionsLeft > 0) {
      --repetitionsLeft;
    } else {
      field = nextField(spec, current, record, true, unit);
      repetitionsLeft = field->repeat - 1;
    }
    record.place(formatFixed(value, field->width, field->decimals));
  }
  // The final pass places what precedes the next field, but never the field.
  if (repetitionsLeft == 0) nextField(spec, current, record, false, unit);
  record.end();
}

std::string formatFixed(float value, int width, int decimals) {
  const std::size_t w = static_cast<std::size_t>(width);
  // Not finite values cannot reach a report; should one come, no digit is
  // worth showing.
  if (!std::isfinite(value)) return std::string(w, '*');
  const int d = decimals;

  // Decimal form 0.D × 10^e of the value widened exactly to double: 16
  // significant digits, trailing zeros removed. Only the digits and the
  // exponent are taken from the text, so the point's byte does not matter.
  char D[17] = {'0'};
  int count = 1;
  int e = 0;
  bool minus = false;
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

  if (e < -d) {
    // Too small to show: a zero, without its sign.
    count = 0;
    e = -d;
  } else {
    // Half-up rounding of the digit string to the digits the field shows.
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
          D[0] = '1';  // the carry out of the first digit: "1" and zeros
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
    text += '0';  // no digit on either side of the point otherwise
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

}  // namespace textio
