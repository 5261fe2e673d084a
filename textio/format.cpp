// textio/format.cpp — the layout walker and the fixed-point rendering.
#include "textio/format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "textio/end.h"
#include "textio/units.h"

namespace textio {

namespace {

// Single-precision values never show more than this many significant digits;
// further positions show "0".
constexpr int SHOWN_DIGITS = 7;

// Bytes of a field that formattedWrite renders without a buffer of its own.
constexpr std::size_t FIELD_SPACE = 64;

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
  // Every field of the programs' layouts is rendered on the stack; a wider
  // one takes a buffer, once for the statement.
  char narrow[FIELD_SPACE];
  std::string wide;
  for (float value : values) {
    if (repetitionsLeft > 0) {
      --repetitionsLeft;
    } else {
      field = nextField(spec, current, record, true, unit);
      repetitionsLeft = field->repeat - 1;
    }
    std::span<char> space(narrow);
    const std::size_t width = static_cast<std::size_t>(field->width);
    if (width > space.size()) {
      if (wide.size() < width) wide.resize(width);
      space = wide;
    }
    record.place(formatFixed(value, field->width, field->decimals, space));
  }
  // The final pass places what precedes the next field, but never the field.
  if (repetitionsLeft == 0) nextField(spec, current, record, false, unit);
  record.end();
}

DecimalForm decimalForm(float value) {
  DecimalForm form;
  if (!std::isfinite(value)) return form;
  if (value == 0.0f) {
    form.digits[0] = '0';
    form.count = 1;
    return form;
  }
  form.minus = std::signbit(value);
  // "d.ddddddddddddddde±dd": to_chars rounds the exact binary value as printf
  // does, without printf's multi-precision arithmetic. Only the digits and
  // the exponent are taken from the text.
  constexpr int AFTER_POINT = DecimalForm::SIGNIFICANT - 1;
  char text[32];
  const char* end = std::to_chars(text, text + sizeof text, std::fabs(static_cast<double>(value)),
                                  std::chars_format::scientific, AFTER_POINT)
                        .ptr;
  form.digits[0] = text[0];
  std::memcpy(form.digits + 1, text + 2, AFTER_POINT);
  const char* p = text + 2 + AFTER_POINT + 1;  // past the "e"
  const bool negativeExponent = *p++ == '-';
  int exponent = 0;
  for (; p != end; ++p) exponent = exponent * 10 + (*p - '0');
  form.exponent = (negativeExponent ? -exponent : exponent) + 1;
  form.count = DecimalForm::SIGNIFICANT;
  while (form.count > 1 && form.digits[form.count - 1] == '0') --form.count;
  return form;
}

std::string_view formatFixed(float value, int width, int decimals, std::span<char> into) {
  const std::size_t w = static_cast<std::size_t>(width);
  char* const field = into.data();
  auto asterisks = [&] {
    std::memset(field, '*', w);
    return std::string_view(field, w);
  };
  // Not finite values cannot reach a report; should one come, no digit is
  // worth showing.
  if (!std::isfinite(value)) return asterisks();
  const int d = decimals;

  DecimalForm form = decimalForm(value);
  char* const D = form.digits;
  int count = form.count;
  int e = form.exponent;
  bool minus = form.minus;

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

  // The text is the sign, the digits before the point (one "0" when d = 0
  // leaves no digit on either side), the point and d digits after it.
  const std::size_t before = e > 0 ? static_cast<std::size_t>(e) : (d == 0 ? 1 : 0);
  const std::size_t length = (minus ? 1 : 0) + before + 1 + static_cast<std::size_t>(d);
  if (length > w) return asterisks();

  char* out = field;
  std::memset(out, ' ', w - length);
  out += w - length;
  int next = 0;
  auto digit = [&] { return next < count ? D[next++] : '0'; };
  if (minus) *out++ = '-';
  if (e > 0) {
    for (int i = 0; i < e; ++i) *out++ = digit();
  } else if (d == 0) {
    *out++ = '0';
  }
  *out++ = '.';
  if (e < 0) {
    std::memset(out, '0', static_cast<std::size_t>(-e));
    out += -e;
    for (int i = 0; i < d + e; ++i) *out++ = digit();
  } else {
    for (int i = 0; i < d; ++i) *out++ = digit();
  }
  return std::string_view(field, w);
}

std::string formatFixed(float value, int width, int decimals) {
  std::string field(static_cast<std::size_t>(width), ' ');
  formatFixed(value, width, decimals, field);
  return field;
}

}  // namespace textio
