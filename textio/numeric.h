// textio/numeric.h — extended evaluation, the complex operations and
// functions, and the reports of arithmetic faults and math errors.
#pragma once

#include <cstdint>
#include <limits>
#include <string_view>

namespace textio {

// Every operation and function value is formed in the x87 extended format.
using Extended = long double;
static_assert(std::numeric_limits<Extended>::digits == 64, "the x87 extended format is required");

// r(x): the rounding to single precision at a store. A value beyond the single
// range traps here ("overflow"); one below it becomes subnormal or zero.
inline float roundToSingle(Extended x) {
  // The value must exist as an extended number first: otherwise the compiler
  // may form r(a / b) of two singles as one single-precision operation outside
  // the x87 unit, with the same value but without its fault.
  asm("" : "+t"(x));
  volatile float stored = static_cast<float>(x);
  // The x87 unit reports a store's fault at its next instruction: ask for it now,
  // so the run ends at this store and not somewhere later.
  asm volatile("fwait" ::: "memory");
  return stored;
}

// A complex value in extended precision, real part first. A real operand x of
// a complex operation is the complex (x, 0).
struct Complex {
  Extended re = 0;
  Extended im = 0;

  constexpr Complex() = default;
  constexpr Complex(Extended realPart, Extended imaginaryPart = 0) : re(realPart), im(imaginaryPart) {}
};

namespace detail {
// Makes `later` depend on `earlier`, so that nothing computed from `later` can
// be scheduled before `earlier` exists. Costs no instruction.
inline void orderAfter(Extended& later, Extended earlier) { asm("" : "+t"(later) : "u"(earlier)); }
}  // namespace detail

// The textbook formulas, left operand as written first, no scaling; the result
// is carried unrounded.
inline Complex operator+(Complex a, Complex b) { return {a.re + b.re, a.im + b.im}; }
inline Complex operator-(Complex a, Complex b) { return {a.re - b.re, a.im - b.im}; }
inline Complex operator*(Complex a, Complex b) {
  return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}
// The imaginary quotient is formed first: with a (0, 0) divisor the fault is
// "invalid", never "divide by 0".
inline Complex operator/(Complex a, Complex b) {
  const Extended s = b.re * b.re + b.im * b.im;
  const Extended im = (a.im * b.re - a.re * b.im) / s;
  Extended reNumerator = a.re * b.re + a.im * b.im;
  detail::orderAfter(reNumerator, im);
  return {reNumerator / s, im};
}

// The functions. Each takes its argument unrounded and gives an unrounded
// result; a math error ends the run with the report under `name`. Inside them
// no exception traps; they leave the caller's control word and no flags.
Complex csqrt(Complex z, std::string_view name = "csqrt");
Complex cexp(Complex z, std::string_view name = "cexp");
Complex clog(Complex z, std::string_view name = "clog");
Extended cabs(Complex z, std::string_view name = "cabs");
Extended atan(Extended x, std::string_view name = "atan");

// Math error kinds of the functions. Underflow (4) and partial loss of
// significance (6) give no message: the computed value is used.
enum class MathError { domain = 1, sing = 2, overflow = 3, underflow = 4, tloss = 5, ploss = 6 };
// The report of one of the kinds that end the run (1, 2, 3 and 5) under the
// function's `name`, then the end of the process with exit status 1.
[[noreturn]] void mathError(MathError kind, std::string_view name);

// The floating-point error kinds of ordinary arithmetic, numbered as reported
// (exit status 128 plus the number).
enum class FloatingPointError {
  invalid = 1,
  denormal = 2,
  divideByZero = 3,
  overflow = 4,
  underflow = 5,
  inexact = 6,
  unemulated = 7,
  squareRoot = 8,
  unnamed = 9,
  stackOverflow = 10,
  stackUnderflow = 11,
  explicitlyGenerated = 12,
};
// The kind a trap reports, from the unit's status and control words as they
// were at the fault and the opcode of the faulting instruction (the 11 bits the
// unit keeps). Of several pending exceptions the first of stack underflow,
// stack overflow, square root, invalid, divide by 0, overflow, underflow,
// inexact is named; anything else is "unemulated".
FloatingPointError faultKind(std::uint16_t statusWord, std::uint16_t controlWord, std::uint16_t opcode);

// While one of these lives, an overflow in ordinary arithmetic gives an
// infinity instead of ending the run. Its end drops the flags raised meanwhile.
class OverflowMasked {
 public:
  OverflowMasked();
  ~OverflowMasked();
  OverflowMasked(const OverflowMasked&) = delete;
  OverflowMasked& operator=(const OverflowMasked&) = delete;

 private:
  unsigned short saved_;
};

// While one of these lives, no arithmetic fault ends the run: a faulting
// operation gives the unit's masked result (an infinity, a NaN) and only
// raises its flag. `raised` tells whether one did that the caller's word would
// have trapped. Its end drops those flags and brings back the caller's word.
class FaultsHeld {
 public:
  FaultsHeld();
  ~FaultsHeld();
  FaultsHeld(const FaultsHeld&) = delete;
  FaultsHeld& operator=(const FaultsHeld&) = delete;

  bool raised() const;

 private:
  unsigned short saved_;
};

// r(x) for a value that goes on into more arithmetic: the same rounding as
// roundToSingle, kept in the unit, its fault (when not held) at this store.
inline Extended roundedToSingle(Extended x) {
  float stored;
  asm("fstps %1\n\tflds %1" : "+t"(x), "=m"(stored));
  return x;
}

// The floating-point start-up: without a unit, the R6002 report and exit
// status 255; with one, the unit is cleared, the control word set to 0x1332
// and its faults reported as floating-point errors. `unitPresent` is the check
// for the unit (the processor's own answer when null).
void startFloatingPoint(bool (*unitPresent)() = nullptr);

// The control word of the whole run.
constexpr std::uint16_t RUN_CONTROL_WORD = 0x1332;

}  // namespace textio
