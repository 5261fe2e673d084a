// textio/numeric.h — extended evaluation, the complex operations and
// functions, and the reports of arithmetic faults and math errors.
#pragma once

#include <limits>
#include <string_view>

namespace textio {

// Every operation and function value is formed in the x87 extended format.
using Extended = long double;
static_assert(std::numeric_limits<Extended>::digits == 64, "the x87 extended format is required");

// r(x): the rounding to single precision at a store. A value beyond the single
// range traps here ("overflow"); one below it becomes subnormal or zero.
inline float roundToSingle(Extended x) {
  volatile float stored = static_cast<float>(x);
  // The x87 unit reports a store's fault at its next instruction: ask for it now,
  // so the run ends at this store and not somewhere later.
  asm volatile("fwait" ::: "memory");
  return stored;
}

// A complex value in extended precision, real part first.
struct Complex {
  Extended re = 0;
  Extended im = 0;
};

// The textbook formulas, left operand as written first, no scaling.
Complex operator+(Complex a, Complex b);
Complex operator-(Complex a, Complex b);
Complex operator*(Complex a, Complex b);
// The imaginary quotient is formed first: with a (0, 0) divisor the fault is
// "invalid", never "divide by 0".
Complex operator/(Complex a, Complex b);

// The functions. Each takes its argument unrounded and gives an unrounded
// result; a math error ends the run with the report under `name`.
Complex csqrt(Complex z, std::string_view name = "csqrt");
Complex cexp(Complex z, std::string_view name = "cexp");
Complex clog(Complex z, std::string_view name = "clog");
Extended cabs(Complex z, std::string_view name = "cabs");
Extended atan(Extended x, std::string_view name = "atan");

// Math error kinds of the functions.
enum class MathError { domain = 1, sing = 2, overflow = 3, underflow = 4, tloss = 5, ploss = 6 };
// Reports kinds 1, 2, 3 and 5 and ends the run with exit status 1; kinds 4 and
// 6 return without a message.
void mathError(MathError kind, std::string_view name);

// While one of these lives, an overflow in ordinary arithmetic gives an
// infinity instead of ending the run.
class OverflowMasked {
 public:
  OverflowMasked();
  ~OverflowMasked();
  OverflowMasked(const OverflowMasked&) = delete;
  OverflowMasked& operator=(const OverflowMasked&) = delete;

 private:
  unsigned short saved_;
};

// The floating-point start-up: without a unit, the R6002 report and exit
// status 255; with one, the unit is cleared, the control word set to 0x1332
// and its faults reported as floating-point errors. `unitPresent` is the check
// for the unit (the processor's own answer when null).
void startFloatingPoint(bool (*unitPresent)() = nullptr);

}  // namespace textio
