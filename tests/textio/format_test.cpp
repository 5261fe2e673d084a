// tests/textio/format_test.cpp — fixed-point rendering and the layout walker,
// the records read back from a real report file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/error_reports.h"
#include "tests/support/process.h"
#include "textio/console.h"
#include "textio/run.h"
#include "textio/units.h"
#include "textio/format.h"

using namespace testsupport;
using textio::FormatItem;
using textio::FormatSpec;
using textio::fixed;
using textio::literal;
using textio::newRecord;
using textio::skip;

namespace {

// One row: `value` rendered in `width` characters with `decimals` places must give `field`,
// leading blanks included, so the text is exactly `width` long even when it is all asterisks.
struct FixedCase {
  // Held as a single, so a literal means the nearest stored float: 0.95f lies just below 0.95 and
  // shows .9 at one decimal, where the typed decimal would round up to 1.0.
  float value;
  int width, decimals;
  std::string_view field;
  // Goes to SCOPED_TRACE, so a failure says which rule broke and not just which numbers differed.
  const char* rule;
};

// The first rows are the worked values of the rendering; the rest aim at the
// faults a rendering built on printf, on the shortest decimal form or on
// binary rounding would have.
constexpr FixedCase FIXED_CASES[] = {
    {123.456f, 10, 2, "    123.46", "worked: ordinary rounding"},
    {0.5f, 10, 2, "       .50", "worked: no zero before the point"},
    {-0.5f, 10, 2, "      -.50", "worked: minus before the point"},
    {0.0f, 10, 2, "       .00", "worked: zero"},
    {-0.0f, 10, 2, "       .00", "worked: negative zero counts as positive"},
    {0.006f, 10, 2, "       .01", "worked: n = 0, first digit 6 rounds up"},
    {-0.004f, 10, 2, "       .00", "worked: a rounded zero loses its sign"},
    {0.0001f, 10, 2, "       .00", "worked: too small to show"},
    {0.999f, 10, 2, "      1.00", "worked: carry out of the first digit"},
    {1234567.8f, 12, 2, "  1234568.00", "worked: seven significant digits"},
    {-9.96f, 5, 1, "-10.0", "worked: the carry fills the field exactly"},
    {1000.0f, 5, 1, "*****", "worked: one character too wide"},
    {0.0001f, 16, 5, "          .00010", "worked: carry into a leading zero position"},
    {100000.0f, 16, 5, "    100000.00000", "worked: digit string shorter than the field"},
    {123456.789f, 16, 5, "    123456.80000", "worked: digits past the seventh show 0"},
    {-100.0f, 5, 1, "*****", "the minus sign makes it too wide"},
    {2.25f, 5, 1, "  2.3", "an exact tie rounds up, not to even"},
    {0.125f, 6, 2, "   .13", "an exact tie below one rounds up"},
    {-2.25f, 6, 1, "  -2.3", "a negative tie rounds away from zero"},
    {0.95f, 5, 1, "   .9", "the stored value 0.94999998..., not the shortest text 0.95"},
    {0.5f, 5, 0, "   1.", "d = 0 and n = 0: 5 rounds up to one digit"},
    {0.4f, 5, 0, "   0.", "d = 0 with no digit shown: one 0"},
    {-0.4f, 5, 0, "   0.", "d = 0 rounded zero: no minus"},
    {0.0f, 4, 0, "  0.", "zero with no decimals"},
    {7.0f, 3, 0, " 7.", "no decimals: the point stays"},
    {-0.06f, 6, 1, "   -.1", "n = 0 rounding up keeps the sign"},
    {0.00123f, 10, 5, "    .00123", "zeros after the point, then the digits"},
    {0.99999994f, 10, 6, "  1.000000", "all nines carried at the shown digits"},
    {0.99999994f, 12, 8, "   .99999990", "rounded at seven digits, the eighth shows 0"},
    {16777216.0f, 12, 1, "  16777220.0", "rounded at seven digits left of the point"},
    {3.4028235e38f, 45, 1, "    340282300000000000000000000000000000000.0",
     "the largest single value"},
    {1.0e-45f, 10, 2, "       .00", "the smallest subnormal"},
    {-123.456f, 7, 2, "-123.46", "exactly as wide as the field"},
    {-123.456f, 6, 2, "******", "one too wide with the sign"},
    {5.0f, 1, 0, "*", "width 1 cannot hold a digit and the point"},
};

TEST(FormatFixed, WorkedValuesRoundingSignAndOverflow) {
  for (const FixedCase& c : FIXED_CASES) {
    SCOPED_TRACE(c.rule);
    std::string field = textio::formatFixed(c.value, c.width, c.decimals);
    EXPECT_EQ(field, c.field) << c.value << " in " << c.width << "." << c.decimals;
  }
}

// The overload that takes storage must start the field at the first byte, agree with the overload
// without storage, and leave the bytes after the field alone, for fitting and overflowing values
// alike.
TEST(FormatFixed, WritesExactlyItsWidthIntoTheCallersStorage) {
  struct Case {
    float value;
    int width, decimals;
  };
  const Case cases[] = {{123.456f, 10, 2}, {-9.96f, 5, 1}, {1000.0f, 5, 1}, {0.0f, 1, 0}, {1.0e-45f, 40, 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " in " << c.width << "." << c.decimals);
    // The widest case takes 40 characters, so at least 8 marker bytes remain behind the field.
    char storage[48];
    // No rendered field contains '#', so a stray blank, digit or terminating zero past the width
    // shows up.
    std::memset(storage, '#', sizeof storage);
    std::string_view field = textio::formatFixed(c.value, c.width, c.decimals, storage);
    // Compared as void pointers because a failing check would print char pointers as C strings,
    // and this storage need not hold a terminating zero.
    EXPECT_EQ(static_cast<const void*>(field.data()), static_cast<const void*>(storage));
    EXPECT_EQ(field, textio::formatFixed(c.value, c.width, c.decimals));
    const std::size_t width = static_cast<std::size_t>(c.width);
    // For width 5 this compares bytes 5 to 47, which must still be 43 markers.
    EXPECT_EQ(std::string_view(storage + width, sizeof storage - width), std::string(sizeof storage - width, '#'))
        << "bytes past the field were written";
  }
}

TEST(FormatFixed, NotFiniteValuesFillTheField) {
  // Cannot come from the programs; the field keeps its width either way.
  EXPECT_EQ(textio::formatFixed(std::numeric_limits<float>::infinity(), 8, 2), "********");
  // The sign bit of a NaN must not bring in a minus: all three characters are asterisks.
  EXPECT_EQ(textio::formatFixed(-std::numeric_limits<float>::quiet_NaN(), 3, 1), "***");
}

// The value is read as 0.digits times ten to the exponent: 123456.7890625 has the digits
// 1234567890625 and exponent 6, and 1.0 has the digit 1 and exponent 1.
struct DecimalCase {
  float value;
  // At most 16 digits, without a point and without trailing zeros; zero itself keeps the single
  // digit 0.
  std::string_view digits;
  int exponent;
  bool minus;
  const char* rule;
};

// Expected forms from the exact decimal expansions of the stored values.
constexpr DecimalCase DECIMAL_CASES[] = {
    {0.0f, "0", 0, false, "zero"},
    {-0.0f, "0", 0, false, "negative zero counts as positive"},
    {1.0f, "1", 1, false, "trailing zeros removed"},
    {-2.5f, "25", 1, true, "the sign apart from the digits"},
    {100000.0f, "1", 6, false, "a power of ten"},
    {0.1f, "1000000014901161", 0, false, "0.100000001490116119..., cut at 16 digits"},
    {0.95f, "949999988079071", 0, false, "0.949999988079071044..., the 16th digit a zero"},
    {123456.789f, "1234567890625", 6, false, "the stored value 123456.7890625 in full"},
    {1025.2174072265625f, "1025217407226562", 4, false, "an exact tie at the 17th digit goes to the even digit"},
    {1027.6522216796875f, "1027652221679688", 4, false, "a tie after an odd digit goes up"},
    {3.4028235e38f, "3402823466385289", 39, false, "the largest single, rounded up at 16 digits"},
    {1.17549435e-38f, "1175494350822288", -37, false, "the smallest normal single, rounded up at 16 digits"},
    {-1.0e-45f, "1401298464324817", -44, true, "the smallest subnormal, widened to an ordinary double"},
};

// Ties here go to the even digit, unlike in formatFixed, where 2.25 gives 2.3. 1025.2174072265625
// has 17 digits ending in 25, so the 2 stays; 1027.6522216796875 ends in 75, so the 7 becomes 8.
TEST(DecimalForm, SixteenDigitsOfTheExactValueRoundedAsPrintfDoes) {
  for (const DecimalCase& c : DECIMAL_CASES) {
    SCOPED_TRACE(c.rule);
    textio::DecimalForm form = textio::decimalForm(c.value);
    // Stops the test before the count is used as a length: a negative count cast to size_t would
    // make a view over far more than the digits.
    ASSERT_GE(form.count, 1);
    EXPECT_EQ(std::string_view(form.digits, static_cast<std::size_t>(form.count)), c.digits);
    EXPECT_EQ(form.exponent, c.exponent);
    EXPECT_EQ(form.minus, c.minus);
  }
}

// A count of 0 marks a value that is not finite; it cannot be confused with zero, which has one
// digit.
TEST(DecimalForm, NotFiniteValuesHaveNoDigits) {
  EXPECT_EQ(textio::decimalForm(std::numeric_limits<float>::infinity()).count, 0);
  EXPECT_EQ(textio::decimalForm(-std::numeric_limits<float>::infinity()).count, 0);
  EXPECT_EQ(textio::decimalForm(std::numeric_limits<float>::quiet_NaN()).count, 0);
}

// Runs `statements` in a child whose command line names a report file in a
// fresh directory, ends the run plainly and gives back the file's records.
struct Report {
  // How the child ended, with its standard output and error; the records themselves are in
  // `bytes`.
  RunResult run;
  std::string path;  // the report file's, as the command line named it
  std::string bytes;
};

// The parent learns of the child's work through the pipes, the exit status and the file. The
// statements run in a forked copy of memory, so variables they change keep their old values in the
// test.
Report writeReport(const std::function<void()>& statements) {
  // Removes the directory on return, so the path handed back names a file that no longer exists;
  // it serves for comparing error texts.
  TempDir dir;
  std::string path = dir.file("report.txt");
  Report report;
  report.path = path;
  report.run = runInChild("", [&] {
    std::string program = "probe";
    // Two arguments and the closing null, as main would get them; data() gives the writable char
    // pointers that argv needs.
    char* argv[] = {program.data(), path.data(), nullptr};
    textio::startConsole(2, argv);
    statements();
    // Reached when the statements return; a statement that ends the run with an error never gets
    // here.
    textio::endRun();
  });
  // Must come after the child has ended, so that the file is complete, and before `dir` goes out
  // of scope and deletes it.
  report.bytes = readFile(path);
  return report;
}

// For runs that should succeed. The checks are EXPECT because gtest's ASSERT macros return without
// a value and cannot be used in a function that returns one.
std::vector<std::string> recordsOf(const std::function<void()>& statements) {
  Report report = writeReport(statements);
  EXPECT_TRUE(report.run.exited);
  EXPECT_EQ(report.run.code, 0);
  EXPECT_EQ(report.run.err, "");
  return crlfLines(report.bytes);
}

// printf's %f agrees with the rendering for values at least one with an exact
// short binary form (no rounding, a digit before the point).
std::string printfField(double value, int width, int decimals) {
  char text[64];
  // Outside the stated range the two differ: for 0.5 printf writes 0.50 where formatFixed writes
  // .50, and 2.25 at one decimal is 2.2 here but 2.3 there.
  std::snprintf(text, sizeof text, "%*.*f", width, decimals, value);
  return text;
}

// A full record is 3 + 16 + 2 + 10 + 2 + 10 = 43 characters.
constexpr FormatItem SOUNDING_ROW_ITEMS[] = {skip(3), fixed(16, 5), skip(2), fixed(10, 3), skip(2),
                                             fixed(10, 4)};
// Reversion index 0 restarts at the leading skip, so later records are indented like the first.
constexpr FormatSpec SOUNDING_ROW{SOUNDING_ROW_ITEMS, 0};
static_assert(textio::wellFormed(SOUNDING_ROW));

TEST(FormattedWrite, SoundingRowTakesThreeValuesPerRecord) {
  std::vector<float> values;
  // The values run from 1.5 to 306.5, exact in binary and with one decimal, so no field needs
  // rounding and printfField is a valid reference.
  for (int i = 0; i < 306; ++i) values.push_back(static_cast<float>(i) + 1.5f);
  std::vector<std::string> records = recordsOf([&] { textio::formattedWrite(2, SOUNDING_ROW, values); });
  // 306 values at three per record make 102. ASSERT also guards the loop, since a further record
  // would index past the end of `values`.
  ASSERT_EQ(records.size(), 102u);
  for (std::size_t r = 0; r < records.size(); ++r) {
    std::string expected = "   " + printfField(values[3 * r], 16, 5) + "  " +
                           printfField(values[3 * r + 1], 10, 3) + "  " +
                           printfField(values[3 * r + 2], 10, 4);
    EXPECT_EQ(records[r], expected) << "record " << r;
  }
}

// A layout, the values fed to it in one statement, and the records expected in the file without
// their CR LF. The third argument of fixed is a repeat count, so fixed(6, 1, 2) takes two values.
struct WalkCase {
  const char* what;
  std::vector<FormatItem> items;
  std::vector<float> values;
  std::vector<std::string> records;
};

// Expected records worked out by hand from the walking rules.
const std::vector<WalkCase> WALK_CASES = {
    {"five fields, seven values: the second record ends after its two values",
     {literal("|"), fixed(6, 1, 2), skip(1), fixed(6, 1, 3)},
     {1, 2, 3, 4, 5, 6, 7},
     {"|   1.0   2.0    3.0   4.0   5.0", "|   6.0   7.0"}},
    {"five fields, no values: one record with what precedes the first field",
     {literal("|"), fixed(6, 1, 2), skip(1), fixed(6, 1, 3)},
     {},
     {"|"}},
    {"skip then fixed, no values: one empty record",
     {skip(3), fixed(16, 5), skip(2), fixed(10, 3)},
     {},
     {""}},
    {"values running out inside a repeated field: nothing after it is placed",
     {literal("<"), fixed(4, 1, 3), literal(">")},
     {1, 2, 3, 4},
     {"< 1.0 2.0 3.0>", "< 4.0"}},
    {"a skip before the end of a record gives no trailing blanks",
     {fixed(4, 1), skip(5)},
     {1, 2},
     {" 1.0", " 2.0"}},
    {"skips add up before the next placed item",
     {skip(2), skip(3), literal("x"), fixed(4, 1)},
     {9},
     {"     x 9.0"}},
    {"a layout ending in NewRecord gives an empty record after each line",
     {literal("a"), fixed(4, 1), newRecord()},
     {1, 2},
     {"a 1.0", "", "a 2.0", ""}},
    {"a layout starting with NewRecord gives an empty record before each line",
     {newRecord(), literal("b"), fixed(4, 1)},
     {1, 2},
     {"", "b 1.0", "", "b 2.0"}},
    {"a NewRecord drops the pending skip",
     {fixed(4, 1), skip(4), newRecord(), literal("c")},
     {3},
     {" 3.0", "c"}},
    {"text only, no values",
     {literal(" title"), newRecord(), literal("  second")},
     {},
     {" title", "  second"}},
    {"fields wider than any of the programs' layouts have are still exactly their width",
     {fixed(70, 1, 2)},
     {2.5, -1},
     {std::string(67, ' ') + "2.5" + std::string(66, ' ') + "-1.0"}},
    {"a field too wide for its value fills with asterisks and the record goes on",
     {fixed(5, 1), literal("|"), fixed(5, 1)},
     {1000, -1},
     {"*****| -1.0"}},
};

// Reversion at the first item, as in every layout of the programs.
FormatSpec rowSpec(const std::vector<FormatItem>& items) {
  // One Fixed item is enough for a restart from item 0 to use up a value.
  for (const FormatItem& item : items)
    if (item.kind == FormatItem::Fixed) return {items, 0};
  // Without a Fixed item a restart could never use up a value, so the layout is marked as having
  // no reversion.
  return {items, FormatSpec::NO_REVERSION};
}

// After the last value the walk goes on until the next field or the end of the layout. With one
// value 3, the layout fixed, skip, NewRecord, "c" writes " 3.0", drops the skip, begins a record
// and still places "c". With four values, "<", three fields, ">" stops at the fifth field, so the
// second record has no ">".
TEST(FormattedWrite, WalksLayoutsWithReversionAndTheFinalPass) {
  for (const WalkCase& c : WALK_CASES) {
    SCOPED_TRACE(c.what);
    FormatSpec spec = rowSpec(c.items);
    ASSERT_TRUE(textio::wellFormed(spec));
    // Each row gets its own child and report file, so no record or open unit carries over to the
    // next row.
    std::vector<std::string> records = recordsOf([&] { textio::formattedWrite(2, spec, c.values); });
    EXPECT_EQ(records, c.records);
  }
}

// The first statement leaves its second record at "> 3.0" with one field unused; the value 4 of
// the next statement must not fill that field but start a record of its own.
TEST(FormattedWrite, EveryStatementBeginsANewRecord) {
  static constexpr FormatItem items[] = {literal(">"), fixed(4, 1, 2)};
  constexpr FormatSpec spec{items, 0};
  const float first[] = {1, 2, 3};
  const float second[] = {4};
  std::vector<std::string> records = recordsOf([&] {
    textio::formattedWrite(2, spec, first);
    textio::formattedWrite(2, spec, second);
  });
  EXPECT_EQ(records, (std::vector<std::string>{"> 1.0 2.0", "> 3.0", "> 4.0"}));
}

// 300 fields of 10 characters make one record of 3000. The values run out exactly at the last
// field, so there is no reversion and no second record, not even an empty one.
TEST(FormattedWrite, RecordsLongerThanEveryBufferAreWholeLines) {
  static constexpr FormatItem items[] = {fixed(10, 1, 300)};
  constexpr FormatSpec spec{items, 0};
  std::vector<float> values(300, 2.5f);
  std::vector<std::string> records = recordsOf([&] { textio::formattedWrite(2, spec, values); });
  std::string expected;
  for (int i = 0; i < 300; ++i) expected += "       2.5";
  EXPECT_EQ(records, std::vector<std::string>{expected});
}

// The title layout has no place even for the first value. In the other, 1 goes into the field,
// then the walk restarts at "x" and finds no field for 2; that is why two values are passed.
TEST(FormattedWrite, AValueWithNoFieldToTakeItEndsTheRun) {
  struct Case {
    const char* what;
    std::vector<FormatItem> items;
    int reversionIndex;
  };
  const Case cases[] = {
      {"a layout without Fixed items", {literal(" title")}, FormatSpec::NO_REVERSION},
      {"a reversion point past every Fixed item", {fixed(4, 1), literal("x")}, 1},
  };
  static constexpr FormatItem rowItems[] = {literal("ok"), fixed(4, 1)};
  constexpr FormatSpec row{rowItems, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FormatSpec spec{c.items, c.reversionIndex};
    Report report = writeReport([&] {
      const float one[] = {1};
      const float two[] = {1, 2};
      // A good statement first, to show that its record reaches the file although the next
      // statement ends the run.
      textio::formattedWrite(2, row, one);
      textio::formattedWrite(2, spec, two);
      // If the failing statement returned, this text would land on standard output, which is
      // expected to be empty.
      childPrint("not reached");
    });
    // Exit code 1 and the whole error text, which is built from the error list and the report's
    // path rather than typed in here.
    expectRun(report.run, 1, "", ioReport(textio::Error::noFieldForValue, textio::Statement::write, report.path));
    // The statement before the failing one is in the file.
    EXPECT_EQ(report.bytes.substr(0, 8), "ok 1.0\r\n");
  }
}

}  // namespace
