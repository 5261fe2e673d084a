// tests/textio/numeric_test.cpp — stores, complex operations, the functions and
// every end of the run by an arithmetic fault or a math error, each in a child.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/error_reports.h"
#include "tests/support/process.h"
#include "textio/console.h"
#include "textio/run.h"
#include "textio/units.h"
#include "textio/format.h"
#include "textio/numeric.h"
#include "textio/platform.h"

using testsupport::childPrint;
using testsupport::expectRun;
using testsupport::faultReport;
using testsupport::mathReport;
using testsupport::RunResult;
using testsupport::startUpReport;
using textio::Error;
using textio::Complex;
using textio::Extended;
using textio::roundToSingle;

namespace {

char programName[] = "numeric_test";
// Laid out like the argv of main: one entry and a closing null pointer, passed with a count of 1.
// The name is a writable array because argv entries are char*, not const char*.
char* plainArguments[] = {programName, nullptr};

// Operands the compiler cannot see: every operation below happens at run time.
Extended given(Extended x) {
  // The volatile store and reload hide the value, so the compiler cannot fold 1 / 0 at build time;
  // the division has to run on the unit, where it can raise its exception.
  volatile Extended hidden = x;
  return hidden;
}
Complex given(Extended re, Extended im) { return {given(re), given(im)}; }

constexpr Extended INF = std::numeric_limits<Extended>::infinity();
constexpr Extended NAN_ = std::numeric_limits<Extended>::quiet_NaN();

// Stored singles as their bit patterns, so that a sign of zero or a last bit shows.
std::string bits(std::initializer_list<float> values) {
  std::string text;
  for (float value : values) {
    // Eight digits, a space and the closing null take 10 of the 12 bytes.
    char field[12];
    std::snprintf(field, sizeof field, "%08X ", std::bit_cast<std::uint32_t>(value));
    text += field;
  }
  // One line per call: a complex value shows as two words on one line, two show calls as two
  // lines. Expected texts follow this with bits({a, b}) or bits({a}) + bits({b}).
  text += '\n';
  return text;
}
// Both parts are rounded before anything is printed, the real part first, since a braced list is
// evaluated from left to right. A part that overflows at its store therefore leaves no output, as
// cexp(11356 + 0i) expects.
void show(Complex z) { childPrint(bits({roundToSingle(z.re), roundToSingle(z.im)})); }
void show(Extended x) { childPrint(bits({roundToSingle(x)})); }

std::string hex4(unsigned word) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", word);
  return text;
}

// The run-time start-up, `body`, then the plain end of the main routine.
RunResult runStarted(void (*body)()) {
  // A body that ends the run does not come back, so endRun and its status 0 are reached only by
  // bodies that go through. The parameter is a plain function pointer, which a lambda with
  // captures cannot become; tests that need a captured value call runInChild themselves.
  return testsupport::runInChild("", [body] {
    textio::startUp(1, plainArguments);
    body();
    textio::endRun();
  });
}

// One run in a child and how it must end. The tables fill the fields by position, and out and err
// are both strings, so swapping the two would still compile.
struct EndCase {
  const char* what;
  void (*body)();
  std::string out;  // what the child printed before the end
  std::string err;
  // In these tables 0 is the plain end, 1 a math error reported by a function, and 129 to 139 an
  // arithmetic fault.
  int status;
};

void expectEnd(const EndCase& c) {
  SCOPED_TRACE(c.what);
  expectRun(runStarted(c.body), c.status, c.out, c.err);
}

// 1e-20 squared, a subnormal single; its double is exact.
const float SUBNORMAL = static_cast<float>(static_cast<double>(1e-20f) * static_cast<double>(1e-20f));

const std::string NO_OUTPUT;
const std::string NO_MESSAGE;

// The product of 1e30 and 1e30 fits the extended format, so the overflow arises only when
// roundToSingle stores 1e60 into a single, whose limit is about 3.4e38. Underflow, inexact and
// subnormal operands are masked in the run's control word, so those cases go on to the plain end.
TEST(FloatingPointFault, EndsTheRunAtTheFaultingOperation) {
  const EndCase cases[] = {
      {"1 / 0", [] { roundToSingle(given(1) / given(0)); },
       NO_OUTPUT, faultReport(Error::divideByZero), 131},
      {"0 / 0", [] { roundToSingle(given(0) / given(0)); },
       NO_OUTPUT, faultReport(Error::invalidOperation), 129},
      {"(1, 0) / (0, 0): the imaginary 0/0 comes first",
       [] { show(given(1, 0) / given(0, 0)); },
       NO_OUTPUT, faultReport(Error::invalidOperation), 129},
      {"(0, 1) / (0, 0)", [] { show(given(0, 1) / given(0, 0)); },
       NO_OUTPUT, faultReport(Error::invalidOperation), 129},
      {"1e30 x 1e30 stored into a single", [] { roundToSingle(given(1e30f) * given(1e30f)); },
       NO_OUTPUT, faultReport(Error::arithmeticOverflow), 132},
      {"-1e30 x 1e30 stored into a single", [] { roundToSingle(given(-1e30f) * given(1e30f)); },
       NO_OUTPUT, faultReport(Error::arithmeticOverflow), 132},
      {"1e-30 x 1e-30 stored into a single is 0, silently",
       [] { childPrint(bits({roundToSingle(given(1e-30f) * given(1e-30f))})); },
       bits({0.0f}), NO_MESSAGE, 0},
      {"a subnormal store and a subnormal operand are silent",
       [] {
         // About 1e-40, below the smallest normal single of about 1.18e-38, so the store leaves a
         // subnormal.
         const float tiny = roundToSingle(given(1e-20f) * given(1e-20f));
         // Loading the subnormal single raises the denormal-operand flag, and the doubled value is
         // stored as a subnormal again; both conditions are masked.
         childPrint(bits({tiny, roundToSingle(tiny * given(2))}));
       },
       bits({SUBNORMAL, static_cast<float>(2 * static_cast<double>(SUBNORMAL))}), NO_MESSAGE, 0},
      {"1 / 3 is inexact, silently", [] { childPrint(bits({roundToSingle(given(1) / given(3))})); },
       bits({static_cast<float>(1.0 / 3.0)}), NO_MESSAGE, 0},
      {"square root of -1 on the unit",
       [] {
         Extended x = given(-1);
         // The constraint puts x on top of the register stack, so the root is taken by this very
         // instruction. The fault must be recognised as a square root from its opcode, because its
         // flag is the same invalid flag that 0 / 0 raises.
         asm("fsqrt" : "+t"(x));
         // The unit reports an unmasked exception at the next waiting instruction, not at fsqrt
         // itself. Using x here also gives the compiler a reason to keep the asm, which has an
         // output and is not volatile.
         roundToSingle(x);
       },
       NO_OUTPUT, faultReport(Error::squareRoot), 136},
      {"a ninth value on the register stack",
       [] {
         static const std::uint16_t word = textio::RUN_CONTROL_WORD;
         // fninit empties the register stack but also masks every exception, so the run's word
         // must be loaded again before the test. Eight fld1 fill the registers and the ninth
         // overflows the stack; fwait then delivers the fault inside the asm. The clobber list
         // keeps the compiler from holding values in registers that are wiped here.
         asm volatile("fninit\n\tfldcw %0\n\t"
                      "fld1\n\tfld1\n\tfld1\n\tfld1\n\tfld1\n\tfld1\n\tfld1\n\tfld1\n\tfld1\n\t"
                      "fwait"
                      :
                      : "m"(word)
                      : "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)");
       },
       NO_OUTPUT, faultReport(Error::stackOverflow), 138},
      {"an operand from an empty register",
       [] {
         static const std::uint16_t word = textio::RUN_CONTROL_WORD;
         // After fninit the registers are empty, so the addition reads operands that are not
         // there: a stack fault with C1 clear, where the ninth load above sets C1.
         asm volatile("fninit\n\tfldcw %0\n\tfadd %%st(1), %%st\n\tfwait"
                      :
                      : "m"(word)
                      : "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)");
       },
       NO_OUTPUT, faultReport(Error::stackUnderflow), 139},
  };
  for (const EndCase& c : cases) expectEnd(c);
}

// Calls faultKind directly with made-up words, so combinations that are hard to provoke can be
// tested without a child. Together the cases fix the precedence: stack fault, square root, other
// invalid operation, divide by 0, overflow, underflow, inexact. A flag counts only if the control
// word leaves it unmasked.
TEST(FloatingPointFault, KindFromSeveralPendingExceptions) {
  // The exception flags of the status word; the control word holds the mask for each at the same
  // bit.
  constexpr std::uint16_t IE = 0x01, DE = 0x02, ZE = 0x04, OE = 0x08, UE = 0x10, PE = 0x20;
  // SF marks an invalid operation as a stack fault, and C1 then tells the direction: set for
  // overflow, clear for underflow. ES is the summary bit for an unmasked exception.
  constexpr std::uint16_t SF = 0x40, ES = 0x80, C1 = 0x200;
  // The low six bits are the masks. In 1332 they are 32, that is DE, UE and PE masked, while IE,
  // ZE and OE trap. In 1300 they are 0, so underflow and inexact can be seen as faults too.
  constexpr std::uint16_t RUN = 0x1332, NONE_MASKED = 0x1300;
  // The opcode decides between two kinds: with IE set and no stack fault, the FSQRT word gives
  // squareRoot and the other gives invalid.
  constexpr std::uint16_t FSQRT = 0x1FA, FDIV = 0x0F9;  // D9 FA, DE F9
  using K = textio::FloatingPointError;
  struct KindCase {
    std::uint16_t status, control, opcode;
    K kind;
    const char* rule;
  };
  const KindCase cases[] = {
      {ES | IE | SF, RUN, FDIV, K::stackUnderflow, "a stack fault with C1 clear"},
      {ES | IE | SF | C1, RUN, FDIV, K::stackOverflow, "a stack fault with C1 set"},
      {ES | IE | SF | C1 | ZE, RUN, FSQRT, K::stackOverflow, "stack before square root"},
      {ES | IE, RUN, FSQRT, K::squareRoot, "an invalid square root"},
      {ES | IE | ZE | OE, RUN, FSQRT, K::squareRoot, "square root before divide by 0"},
      {ES | IE | ZE, RUN, FDIV, K::invalid, "invalid before divide by 0"},
      {ES | ZE | OE | PE, RUN, FDIV, K::divideByZero, "divide by 0 before overflow"},
      {ES | OE | UE | PE, RUN, FDIV, K::overflow, "overflow before the masked ones"},
      {ES | UE | PE | DE, NONE_MASKED, FDIV, K::underflow, "underflow before inexact"},
      {ES | PE, NONE_MASKED, FDIV, K::inexact, "inexact alone"},
      {UE | PE | DE, RUN, FDIV, K::unemulated, "only masked flags: not a fault of the unit"},
      {0, RUN, 0, K::unemulated, "no flag at all"},
  };
  for (const KindCase& c : cases)
    EXPECT_EQ(textio::faultKind(c.status, c.control, c.opcode), c.kind) << c.rule;
}

// The guard changes a single mask bit and only for its scope, so the cases look at three things:
// overflow inside the scope, overflow after it, and another exception inside it.
TEST(FloatingPointFault, OverflowMaskedForOneProductOnly) {
  const EndCase cases[] = {
      {"an overflow while masked gives an infinity; after the guard it traps again",
       [] {
         {
           // The inner braces end the guard's life before the second product; without them that
           // product would give an infinity as well and the run would end plainly.
           textio::OverflowMasked masked;
           childPrint(bits({roundToSingle(given(1e30f) * given(1e30f))}));
         }
         roundToSingle(given(1e30f) * given(1e30f));
       },
       bits({std::numeric_limits<float>::infinity()}),
       faultReport(Error::arithmeticOverflow), 132},
      {"invalid still traps while overflow is masked",
       [] {
         // With the overflow mask added, the word is 133A, which still leaves IE and ZE unmasked.
         textio::OverflowMasked masked;
         roundToSingle(given(0) / given(0));
       },
       NO_OUTPUT, faultReport(Error::invalidOperation), 129},
  };
  for (const EndCase& c : cases) expectEnd(c);
}

// Spelled out in full, line ends included, rather than built by faultReport, so the cases that use
// it check the wording itself.
const std::string OVERFLOW_REPORT = "\r\nrun-time error M6104: MATH\r\n- floating-point error: overflow\r\n";

// r(x) kept in the unit against the store, at the edges of the single range
// and at ties; the expected bits are worked by hand.
struct RoundingCase {
  // Extended, because the cases need more bits than a double has: 1 + 2^-24 + 2^-60 takes 61
  // significant bits, and in double it would fall back to the tie and round down instead of up.
  Extended x;
  std::uint32_t expected;
  const char* rule;
};
// Singles from 1 to 2 are 2^-23 apart, so 1 + 2^-24 lies midway between 3F800000 and 3F800001 and
// goes to the even 3F800000. Below 2^-126 the spacing stays at 2^-149: 3 × 2^-150 is one and a
// half steps, midway between 1 and 2, and goes to 2.
const RoundingCase ROUNDING_CASES[] = {
    {1 + 0x1p-24L, 0x3F800000, "a tie goes to the even neighbour, down"},
    {1 + 0x3p-24L, 0x3F800002, "a tie goes to the even neighbour, up"},
    {1 + 0x1p-24L + 0x1p-60L, 0x3F800001, "just above a tie: up"},
    {-(1 + 0x1p-24L + 0x1p-60L), 0xBF800001, "the same below zero"},
    {0x1p-126L, 0x00800000, "the smallest normal single"},
    {0x1p-126L - 0x1p-151L, 0x00800000, "just below it, up to it"},
    {0x1p-127L + 0x1p-150L, 0x00400000, "a subnormal tie keeps the even multiple of 2^-149"},
    {0x3p-150L, 0x00000002, "three halves of the smallest subnormal: the even one"},
    {0x1p-150L, 0x00000000, "half the smallest subnormal: zero"},
    {0x1p-150L + 0x1p-170L, 0x00000001, "a little more: the smallest subnormal"},
    {-1e-50L, 0x80000000, "far below: zero with the sign"},
    {0x1.fffffep127L + 0x1p103L - 0x1p80L, 0x7F7FFFFF, "just below the tie above the largest single"},
    {-0.0L, 0x80000000, "minus zero stays"},
};

TEST(RoundToSingle, KeptInTheUnitAsAtTheStore) {
  // None of these values overflows a single, so the loop needs no child; the overflowing ones are
  // in the next test.
  for (const RoundingCase& c : ROUNDING_CASES) {
    const float stored = roundToSingle(given(c.x));
    const float kept = static_cast<float>(textio::roundedToSingle(given(c.x)));
    // Compared as bits, because 0.0f == -0.0f holds and would let a lost sign pass.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(stored), c.expected) << c.rule;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(kept), c.expected) << c.rule;
  }
}

// The overflow has to end the run inside roundedToSingle, not at a later store. Each body
// therefore prints after the call, and the empty expected output shows that the print was not
// reached.
TEST(RoundToSingle, KeptInTheUnitOverflowEndsTheRunThere) {
  const EndCase cases[] = {
      {"the tie above the largest single goes to the even 2^128",
       [] {
         // The largest single is 2^128 - 2^104. Adding 2^103 gives the midpoint between it and
         // 2^128, and the tie goes to 2^128, which is out of range.
         textio::roundedToSingle(given(0x1.fffffep127L + 0x1p103L));
         childPrint("returned\n");
       },
       NO_OUTPUT, OVERFLOW_REPORT, 132},
      {"1e30 x 1e30", [] {
         const Extended rounded = textio::roundedToSingle(given(1e30f) * given(1e30f));
         childPrint(bits({static_cast<float>(rounded)}));
       },
       NO_OUTPUT, OVERFLOW_REPORT, 132},
  };
  for (const EndCase& c : cases) expectEnd(c);
}

// While the hold lasts, operations deliver their masked results, and raised() tells whether one of
// them would have ended the run. What counts is judged by the control word in force when the hold
// began.
TEST(FaultsHeld, NoFaultEndsTheRunWhileHeld) {
  const EndCase cases[] = {
      {"1/0, 0/0 and an overflowing store give the masked results; then the run's word is back",
       [] {
         bool raised;
         {
           textio::FaultsHeld held;
           // The masked results are an infinity for 1 / 0, the unit's default NaN with its sign
           // bit set (FFC00000) for 0 / 0, and an infinity for the overflow.
           childPrint(bits({roundToSingle(given(1) / given(0)), roundToSingle(given(0) / given(0)),
                            roundToSingle(given(1e30f) * given(1e30f))}));
           // Read while the hold is alive and kept in an outer variable, so that the printing can
           // happen after the hold has ended.
           raised = held.raised();
         }
         childPrint(raised ? "raised " : "not raised ");
         childPrint(hex4(textio::platform::controlWord()) + "\n");
         // One more operation under the restored word: an unmasked flag still set from the held
         // faults would trap at the next waiting instruction and end the run here.
         childPrint(bits({roundToSingle(given(1) / given(3))}));
       },
       bits({std::numeric_limits<float>::infinity(), std::bit_cast<float>(0xFFC00000u),
             std::numeric_limits<float>::infinity()}) +
           "raised 1332\n" + bits({static_cast<float>(1.0 / 3.0)}),
       NO_MESSAGE, 0},
      {"inexact, underflow and a subnormal operand are not faults of the run",
       [] {
         textio::FaultsHeld held;
         roundToSingle(given(1) / given(3));
         // 1e-60 is far below half the smallest subnormal single, so the store gives 0 and raises
         // underflow and inexact, both masked in the run's word.
         const float tiny = roundToSingle(given(1e-30f) * given(1e-30f));
         roundToSingle(given(SUBNORMAL) * given(3));
         childPrint(held.raised() ? "raised\n" : "not raised\n");
         childPrint(bits({tiny}));
       },
       "not raised\n" + bits({0.0f}), NO_MESSAGE, 0},
      {"only what the caller's word would trap counts: overflow under OverflowMasked does not",
       [] {
         textio::OverflowMasked masked;
         // The order of the two guards matters: the hold begins under a word that already masks
         // overflow, so the product does not count as raised, while 1 / 0, still unmasked in that
         // word, does.
         textio::FaultsHeld held;
         roundToSingle(given(1e30f) * given(1e30f));
         childPrint(held.raised() ? "raised" : "not raised");
         roundToSingle(given(1) / given(0));
         childPrint(held.raised() ? " then raised\n" : " then not raised\n");
       },
       "not raised then raised\n", NO_MESSAGE, 0},
      {"after the hold, a fault ends the run again",
       [] {
         {
           textio::FaultsHeld held;
           roundToSingle(given(1) / given(0));
         }
         childPrint("held\n");
         // The same division as under the hold, now under the run's word: it ends the run with
         // status 131, so the last print must be absent from the output.
         roundToSingle(given(1) / given(0));
         childPrint("not ended\n");
       },
       "held\n", "\r\nrun-time error M6103: MATH\r\n- floating-point error: divide by 0\r\n", 131},
  };
  for (const EndCase& c : cases) expectEnd(c);
}

TEST(FloatingPointStart, ControlWordStaysForTheWholeRun) {
  RunResult run = runStarted([] {
    // The flags a function leaves behind that the run's word would turn into
    // a fault, read before its result is stored.
    static unsigned flagsLeft = 0;
    // Static, so that the lambda below can use it without a capture, and volatile, so that the
    // stores are really made.
    [[maybe_unused]] static volatile Extended result;
    const auto afterCall = [](Extended value) {
      result = value;  // an exact store
      // The mask leaves the bits that 1332 does not mask: ~1332 & 3F is 0D, that is IE, ZE and OE.
      // The flags are gathered with OR, so one printed word covers the calls made before it is
      // read.
      flagsLeft |= textio::platform::statusWord() & ~0x1332u & 0x3Fu;
    };
    std::string seen = hex4(textio::platform::controlWord());
    roundToSingle(given(1) / given(3));  // an inexact flag before the calls
    afterCall(textio::csqrt(given(0, 4)).re);
    afterCall(textio::csqrt(given(-3, 4)).re);
    afterCall(textio::cexp(given(-20000, 1)).re);
    afterCall(textio::cexp(given(1, 1)).im);
    afterCall(textio::clog(given(3, 4)).im);
    afterCall(textio::cabs(given(2e38f, 2e38f)));
    afterCall(textio::atan(given(3)));
    // Printed before the guard opens, so the flags shown are those of the seven calls above and
    // not of the cexp under the guard.
    seen += " " + hex4(textio::platform::controlWord()) + " " + hex4(flagsLeft);
    {
      textio::OverflowMasked masked;
      seen += " " + hex4(textio::platform::controlWord());
      // A function must hand back the word it was called under. If it put 1332 back instead of
      // 133A, the guard would silently lose its effect after the first call.
      afterCall(textio::cexp(given(1, 1)).re);
      seen += " " + hex4(textio::platform::controlWord());
    }
    seen += " " + hex4(textio::platform::controlWord());
    childPrint("words " + seen + "\n");
  });
  // at start; after the functions, and the flags they left; inside the guard,
  // before and after a function; after the guard
  expectRun(run, 0, "words 1332 1332 0000 133A 133A 1332\n", "");
}

// Uses the two steps startConsole and startFloatingPoint instead of startUp, because the second
// takes a probe that can claim there is no unit. The console comes first. The run must end in the
// second step, so the written record does not appear.
TEST(FloatingPointStart, NoUnitEndsTheRunBeforeAnything) {
  RunResult run = testsupport::runInChild("", [] {
    textio::startConsole(1, plainArguments);
    textio::startFloatingPoint([] { return false; });
    textio::listWrite({"never shown"});
    textio::endRun();
  });
  expectRun(run, 255, "", startUpReport(Error::noFloatingPointUnit));
}

TEST(FloatingPointStart, UnitPresentGoesOn) {
  RunResult run = testsupport::runInChild("", [] {
    textio::startConsole(1, plainArguments);
    // The probe reports a unit, so the start goes on and loads the run's control word, which is
    // printed without a line end.
    textio::startFloatingPoint([] { return true; });
    childPrint(hex4(textio::platform::controlWord()));
    textio::endRun();
  });
  expectRun(run, 0, "1332", "");
}

// Expected values are worked in double by the C library and then rounded to the single that show
// prints.
float single(double x) { return static_cast<float>(x); }

TEST(Functions, ValuesAndSpecialArguments) {
  // 4i has modulus 4 and angle 90 degrees, so its root has modulus 2 and angle 45 degrees: both
  // parts are the square root of 2.
  const float root2 = single(std::sqrt(2.0));
  const float pi = single(M_PI);
  const float halfPi = single(M_PI / 2);
  // Two kinds of failure are kept apart. An error the function detects ends with its own report
  // and status 1; a result that is formed but does not fit a single faults at the store in show
  // with status 132. For cexp the border is the extended range, whose largest value is about
  // e^11356.5: 11356 is formed and fails at the store, 11357 is refused by the function.
  const std::vector<EndCase> cases = {
      // csqrt: the principal root, real part never negative
      {"csqrt(0 + 4i)", [] { show(textio::csqrt(given(0, 4))); }, bits({root2, root2}), NO_MESSAGE, 0},
      {"csqrt(0 - 8i)", [] { show(textio::csqrt(given(0, -8))); }, bits({2, -2}), NO_MESSAGE, 0},
      {"csqrt(-4 + 0i)", [] { show(textio::csqrt(given(-4, 0))); }, bits({0, 2}), NO_MESSAGE, 0},
      {"csqrt(-4 - 0i): the sign of the zero does not count",
       [] { show(textio::csqrt(given(-4, -0.0L))); }, bits({0, 2}), NO_MESSAGE, 0},
      {"csqrt(9 + 0i)", [] { show(textio::csqrt(given(9, 0))); }, bits({3, 0}), NO_MESSAGE, 0},
      {"csqrt(0 + 0i)", [] { show(textio::csqrt(given(0, 0))); }, bits({0, 0}), NO_MESSAGE, 0},
      {"csqrt(3 + 4i) = 2 + i", [] { show(textio::csqrt(given(3, 4))); }, bits({2, 1}), NO_MESSAGE, 0},
      {"csqrt(-3 + 4i) = 1 + 2i", [] { show(textio::csqrt(given(-3, 4))); }, bits({1, 2}), NO_MESSAGE, 0},
      {"csqrt(-3 - 4i) = 1 - 2i", [] { show(textio::csqrt(given(-3, -4))); }, bits({1, -2}), NO_MESSAGE, 0},
      {"csqrt(-4 + 1e-30i) stays right of the axis",
       [] { childPrint(std::signbit(textio::csqrt(given(-4, 1e-30f)).re) ? "negative\n" : "not negative\n"); },
       "not negative\n", NO_MESSAGE, 0},
      {"csqrt(NaN + 1i)", [] { show(textio::csqrt(given(NAN_, 1))); },
       NO_OUTPUT, mathReport(Error::domainError, "csqrt"), 1},
      {"csqrt(inf + NaN i): NaN first", [] { show(textio::csqrt(given(INF, NAN_))); },
       NO_OUTPUT, mathReport(Error::domainError, "csqrt"), 1},
      {"csqrt(1 + inf i)", [] { show(textio::csqrt(given(1, INF))); },
       NO_OUTPUT, mathReport(Error::overflowError, "csqrt"), 1},

      // cexp: e^x (cos y, sin y) and its limits
      {"cexp(0 + 0i)", [] { show(textio::cexp(given(0, 0))); }, bits({1, 0}), NO_MESSAGE, 0},
      {"cexp(2 - 0i): sin(-0) is -0", [] { show(textio::cexp(given(2, -0.0L))); },
       bits({single(std::exp(2.0)), -0.0f}), NO_MESSAGE, 0},
      {"cexp(1 + 0i)", [] { show(textio::cexp(given(1, 0))); }, bits({single(std::exp(1.0)), 0}), NO_MESSAGE, 0},
      {"cexp(-20000 + 0i)", [] { show(textio::cexp(given(-20000, 0))); }, bits({0, 0}), NO_MESSAGE, 0},
      {"cexp(-11357 + 0i): past the bound, exactly 0",
       [] { childPrint(textio::cexp(given(-11357, 0)).re == 0 ? "zero\n" : "not zero\n"); },
       "zero\n", NO_MESSAGE, 0},
      {"cexp(11356 + 0i): formed, then too large for its single",
       [] { show(textio::cexp(given(11356, 0))); },
       NO_OUTPUT, faultReport(Error::arithmeticOverflow), 132},
      {"cexp(11357 + 0i)", [] { show(textio::cexp(given(11357, 0))); },
       NO_OUTPUT, mathReport(Error::overflowError, "cexp"), 1},
      {"cexp(12000 + 0i)", [] { show(textio::cexp(given(12000, 0))); },
       NO_OUTPUT, mathReport(Error::overflowError, "cexp"), 1},
      {"cexp(0 + 2e8 i): partial loss, no message", [] { show(textio::cexp(given(0, 2e8f))); },
       bits({single(std::cos(2e8)), single(std::sin(2e8))}), NO_MESSAGE, 0},
      {"cexp(0 + 2^31 i): still only partial loss",
       [] { show(textio::cexp(given(0, 2147483648.0L))); },
       bits({single(std::cos(2147483648.0)), single(std::sin(2147483648.0))}), NO_MESSAGE, 0},
      {"cexp(0 + 3e9 i)", [] { show(textio::cexp(given(0, 3e9f))); },
       NO_OUTPUT, mathReport(Error::totalLossError, "cexp"), 1},
      {"cexp(0 - 3e9 i)", [] { show(textio::cexp(given(0, -3e9f))); },
       NO_OUTPUT, mathReport(Error::totalLossError, "cexp"), 1},
      {"cexp(NaN + 0i)", [] { show(textio::cexp(given(NAN_, 0))); },
       NO_OUTPUT, mathReport(Error::domainError, "cexp"), 1},
      {"cexp(-inf + 0i)", [] { show(textio::cexp(given(-INF, 0))); },
       NO_OUTPUT, mathReport(Error::overflowError, "cexp"), 1},

      // clog: (ln |z|, Arg z), Arg in (-pi, pi]
      {"clog(3 + 4i)", [] { show(textio::clog(given(3, 4))); },
       bits({single(std::log(5.0)), single(std::atan2(4.0, 3.0))}), NO_MESSAGE, 0},
      {"clog(-3 - 4i)", [] { show(textio::clog(given(-3, -4))); },
       bits({single(std::log(5.0)), single(std::atan2(-4.0, -3.0))}), NO_MESSAGE, 0},
      {"clog(1 + 3i), the argument beyond pi/4", [] { show(textio::clog(given(1, 3))); },
       bits({single(0.5 * std::log(10.0)), single(std::atan2(3.0, 1.0))}), NO_MESSAGE, 0},
      {"clog(-1 - 0i)", [] { show(textio::clog(given(-1, -0.0L))); }, bits({0, pi}), NO_MESSAGE, 0},
      {"clog(0 - 2i)", [] { show(textio::clog(given(0, -2))); },
       bits({single(std::log(2.0)), -halfPi}), NO_MESSAGE, 0},
      {"clog(1e3000 - 1e3000i)", [] { show(textio::clog(given(1e3000L, -1e3000L))); },
       NO_OUTPUT, mathReport(Error::overflowError, "clog"), 1},
      {"csqrt(-1e3000 + 1e3000i)", [] { show(textio::csqrt(given(-1e3000L, 1e3000L))); },
       NO_OUTPUT, mathReport(Error::overflowError, "csqrt"), 1},
      {"clog of two subnormal parts: both count as zero",
       [] { show(textio::clog(given(1e-4940L, 1e-4940L))); },
       NO_OUTPUT, mathReport(Error::domainError, "clog"), 1},
      {"clog(0 + 0i)", [] { show(textio::clog(given(0, 0))); },
       NO_OUTPUT, mathReport(Error::domainError, "clog"), 1},

      // cabs: no scaling, the squares held in the extended range
      {"cabs(3, 4) is 5 exactly",
       [] { childPrint(textio::cabs(given(3, 4)) == 5 ? "exact\n" : "inexact\n"); },
       "exact\n", NO_MESSAGE, 0},
      {"cabs(-3, -4)", [] { show(textio::cabs(given(-3, -4))); }, bits({5}), NO_MESSAGE, 0},
      {"cabs(2e38, 2e38)", [] { show(textio::cabs(given(2e38f, 2e38f))); },
       bits({single(static_cast<double>(2e38f) * std::sqrt(2.0))}), NO_MESSAGE, 0},
      {"cabs(0, 0)", [] { show(textio::cabs(given(0, 0))); }, bits({0}), NO_MESSAGE, 0},
      {"cabs(1e3000, 1): the square overflows inside, reported as the function's",
       [] { show(textio::cabs(given(1e3000L, 1))); },
       NO_OUTPUT, mathReport(Error::overflowError, "cabs"), 1},
      {"cabs(inf, 1)", [] { show(textio::cabs(given(INF, 1))); },
       NO_OUTPUT, mathReport(Error::overflowError, "cabs"), 1},

      // atan
      {"atan(1) = pi/4", [] { show(textio::atan(given(1))); }, bits({single(M_PI / 4)}), NO_MESSAGE, 0},
      {"atan(inf), atan(-inf)", [] { show(textio::atan(given(INF))); show(textio::atan(given(-INF))); },
       bits({halfPi}) + bits({-halfPi}), NO_MESSAGE, 0},
      {"atan(-0) is the argument itself", [] { show(textio::atan(given(-0.0L))); },
       bits({-0.0f}), NO_MESSAGE, 0},
      {"atan(NaN)", [] { show(textio::atan(given(NAN_))); },
       NO_OUTPUT, mathReport(Error::domainError, "atan"), 1},

      // the report under another name (a partial loss, which has no message, is with cexp below)
      {"an error inside the complex power", [] { show(textio::cexp(given(12000, 0), "** ")); },
       NO_OUTPUT, mathReport(Error::overflowError, "** "), 1},
      {"SING", [] { textio::mathError(textio::MathError::sing, "** "); },
       NO_OUTPUT, mathReport(Error::singularityError, "** "), 1},
  };
  for (const EndCase& c : cases) expectEnd(c);
}

// Runs x and -x in the same child and expects results that differ in the sign bit alone. The
// arguments lie below, at and far above 1.
TEST(Functions, AtanIsOdd) {
  struct AtanCase {
    Extended x;
    double expected;  // arctan x
  };
  // For 1e-30 the expected value is the argument itself: the next term of the series, x^3 / 3, is
  // about 3e-91 and far too small to show.
  const AtanCase cases[] = {
      {0.25L, std::atan(0.25)}, {1, M_PI / 4}, {3, std::atan(3.0)}, {1e10L, std::atan(1e10)}, {1e-30L, 1e-30},
  };
  for (const AtanCase& c : cases) {
    SCOPED_TRACE(static_cast<double>(c.x));
    // The argument is captured by value, which a plain function pointer cannot carry, so start-up
    // and end are written out here instead of using runStarted.
    RunResult run = testsupport::runInChild("", [x = c.x] {
      textio::startUp(1, plainArguments);
      show(textio::atan(given(x)));
      show(textio::atan(given(-x)));
      textio::endRun();
    });
    expectRun(run, 0, bits({single(c.expected)}) + bits({-single(c.expected)}), "");
  }
}

// The fault comes between two writes to the report file. The records written before it must be
// complete in the file although the body does not reach endRun, and the one after it must be
// absent.
TEST(FloatingPointFault, RecordsBeforeTheFaultStayInTheReportFile) {
  testsupport::TempDir directory;
  const std::string path = directory.file("report.txt");
  RunResult run = testsupport::runInChild("", [&path] {
    // The argument list needs writable text, so the path is copied; the copy lives until the end
    // of the body, as long as the run may use its arguments.
    std::string name = path;
    char* arguments[] = {programName, name.data(), nullptr};
    textio::startUp(2, arguments);
    static constexpr textio::FormatItem titleItems[] = {textio::literal("first record")};
    // Two fields of width 8 with 3 decimals: 1.5 and 2.25 come out as 1.500 and 2.250 with three
    // blanks before each.
    static constexpr textio::FormatItem rowItems[] = {textio::literal("x ="), textio::fixed(8, 3, 2)};
    constexpr textio::FormatSpec title{titleItems};
    constexpr textio::FormatSpec row{rowItems, 1};
    const float values[] = {1.5f, 2.25f};
    textio::formattedWrite(2, title, {});
    textio::formattedWrite(2, row, values);
    roundToSingle(given(1) / given(0));
    // Not reached; if the run went on after the fault, the title would stand in the file a second
    // time.
    textio::formattedWrite(2, title, {});
    textio::endRun();
  });
  // The exit code means something only if the child ended by exiting. A fault must end as an
  // ordinary exit with code 131, not as a death by signal.
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.err, faultReport(Error::divideByZero));
  EXPECT_EQ(run.code, 131);
  EXPECT_EQ(testsupport::readFile(path), "first record\r\nx =   1.500   2.250\r\n");
}

}  // namespace
