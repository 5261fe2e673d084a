// textio/format.h — record layouts and formatted output of single-precision values.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace textio {

struct FormatItem {
  enum Kind { Literal, Skip, NewRecord, Fixed };
  Kind kind = Literal;
  std::string_view text{};  // Literal
  int columns = 0;          // Skip
  int repeat = 1;           // Fixed
  int width = 0;            // Fixed
  int decimals = 0;         // Fixed
};

struct FormatSpec {
  static constexpr int NO_REVERSION = -1;
  std::span<const FormatItem> items;
  int reversionIndex = NO_REVERSION;  // where the layout starts over when values remain
};

constexpr FormatItem literal(std::string_view text) {
  return {.kind = FormatItem::Literal, .text = text};
}
constexpr FormatItem skip(int columns) { return {.kind = FormatItem::Skip, .columns = columns}; }
constexpr FormatItem newRecord() { return {.kind = FormatItem::NewRecord}; }
constexpr FormatItem fixed(int width, int decimals, int repeat = 1) {
  return {.kind = FormatItem::Fixed, .repeat = repeat, .width = width, .decimals = decimals};
}

// A layout is well formed when every item has sensible parameters and it has a
// reversion point exactly when it has a Fixed item.
constexpr bool wellFormed(const FormatSpec& spec) {
  bool hasFixed = false;
  for (const FormatItem& item : spec.items) {
    switch (item.kind) {
      case FormatItem::Literal: if (item.text.empty()) return false; break;
      case FormatItem::Skip: if (item.columns < 1) return false; break;
      case FormatItem::NewRecord: break;
      case FormatItem::Fixed:
        if (item.repeat < 1 || item.width < 1 || item.decimals < 0) return false;
        hasFixed = true;
        break;
    }
  }
  if (!hasFixed) return spec.reversionIndex == FormatSpec::NO_REVERSION;
  return spec.reversionIndex >= 0 && static_cast<std::size_t>(spec.reversionIndex) < spec.items.size();
}

// One formatted output statement: resolves (and if need be connects) the unit,
// then writes every record the layout produces for the values.
void formattedWrite(int unit, const FormatSpec& spec, std::span<const float> values);

// The decimal form 0.D × 10^exponent of a single widened to double: D rounded
// to 16 significant digits as printf's "%.15e" rounds them (the exact value,
// ties to even), trailing zeros removed. Zero is "0" with exponent 0 and never
// negative; a value that is not finite has no digits.
struct DecimalForm {
  static constexpr int SIGNIFICANT = 16;
  char digits[SIGNIFICANT]{};
  int count = 0;
  int exponent = 0;
  bool minus = false;
};
DecimalForm decimalForm(float value);

// The fixed-point text of one value in a field `width` characters wide with
// `decimals` digits after the point: exactly `width` characters, or asterisks.
// The field is written to `into`, which must hold at least `width` bytes, and
// the returned view is those bytes.
std::string_view formatFixed(float value, int width, int decimals, std::span<char> into);
// The same field as a string of its own.
std::string formatFixed(float value, int width, int decimals);

}  // namespace textio
