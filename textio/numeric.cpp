// textio/numeric.cpp — the floating-point start-up, the complex functions and
// the reports of arithmetic faults and math errors.
#include "textio/numeric.h"

#include <cassert>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "textio/elementary.h"
#include "textio/end.h"
#include "textio/message.h"
#include "textio/platform.h"

namespace textio {

namespace {

// Inside a function overflow, underflow and inexact are masked, with a 64-bit
// significand, rounding to nearest and affine infinity; invalid and zero-divide
// keep the caller's masks. The special arguments are sorted out by class before
// any arithmetic, so that neither of those can arise.
constexpr std::uint16_t functionWord(std::uint16_t caller) {
  return static_cast<std::uint16_t>(((caller | 0x0038) & ~0x0F00) | 0x1300);
}
static_assert(functionWord(RUN_CONTROL_WORD) == 0x133A);
// The infinity-control bit means nothing to the 80387 and later units (their
// infinity is always affine): a word that differs only there is no switch.
constexpr std::uint16_t INFINITY_CONTROL = 0x1000;
constexpr bool sameEffect(std::uint16_t a, std::uint16_t b) {
  return ((a ^ b) & ~INFINITY_CONTROL & 0xFFFF) == 0;
}
constexpr std::uint16_t OVERFLOW_MASK = 0x0008;

// Status word: exception flags, stack fault, and C1 (the direction of a stack fault).
constexpr std::uint16_t INVALID_FLAG = 0x0001;
constexpr std::uint16_t DENORMAL_FLAG = 0x0002;
constexpr std::uint16_t ZERO_DIVIDE_FLAG = 0x0004;
constexpr std::uint16_t OVERFLOW_FLAG = 0x0008;
constexpr std::uint16_t UNDERFLOW_FLAG = 0x0010;
constexpr std::uint16_t PRECISION_FLAG = 0x0020;
constexpr std::uint16_t EXCEPTION_FLAGS = 0x003F;
constexpr std::uint16_t STACK_FAULT = 0x0040;
constexpr std::uint16_t CONDITION_C1 = 0x0200;
constexpr std::uint16_t FSQRT_OPCODE = 0x01FA;  // D9 FA

using elementary::HALF_PI;
using elementary::PI_EXTENDED;
using elementary::TOTAL_LOSS_LIMIT;
constexpr Extended QUARTER_PI = PI_EXTENDED / 4;  // exact, as π/2 is

// Every fault kind the unit can report, and every math error kind that ends
// the run, has its entry in the list of errors.
constexpr bool everyKindListed() {
  for (int kind = 1; kind <= 12; ++kind)
    if (!isListed('M', 6100 + kind)) return false;
  for (MathError kind : {MathError::domain, MathError::sing, MathError::overflow, MathError::tloss})
    if (!isListed('M', 6200 + static_cast<int>(kind))) return false;
  return true;
}
static_assert(everyKindListed());

[[noreturn]] void onFault(std::uint16_t statusWord, std::uint16_t controlWord, std::uint16_t opcode) {
  const int number = static_cast<int>(faultKind(statusWord, controlWord, opcode));
  const ErrorEntry* fault = findError('M', 6100 + number);
  Message report = Message::report(*fault);
  report.add(": MATH\r\n- floating-point error: ").add(fault->text).add("\r\n");
  report.writeTo(platform::STDERR);
  endProcess(128 + number);
}

// The control word a function runs under, from `maskOverflow` (or from the
// start, when the caller's word differs in more than the overflow mask) to the
// return. A load of a different control word costs some units more than the
// rest of a function, so paths that cannot overflow stay on the caller's word,
// which then differs from the function's in nothing that can matter. The flags
// raised inside are dropped before the caller's word comes back, so that none
// of them surfaces as a fault of the caller's.
class FunctionEnvironment {
 public:
  FunctionEnvironment() : saved_(platform::controlWord()), own_(functionWord(saved_)) {
    if (!sameEffect(saved_ | OVERFLOW_MASK, own_)) maskOverflow();
  }
  ~FunctionEnvironment() {
    // Only a flag that the caller's word leaves unmasked could surface as a
    // fault of the caller's; the masked ones (inexact, above all) stay raised
    // as after any operation. The unit takes longer to clear its flags than
    // to compute a whole function, so they are cleared only when that matters.
    const std::uint16_t unmasked = static_cast<std::uint16_t>(~saved_) & EXCEPTION_FLAGS;
    if ((platform::statusWord() & unmasked) != 0) platform::clearFloatingPointExceptions();
    if (switched_) platform::setControlWord(saved_);
  }
  FunctionEnvironment(const FunctionEnvironment&) = delete;
  FunctionEnvironment& operator=(const FunctionEnvironment&) = delete;

  void maskOverflow() {
    if (switched_ || sameEffect(own_, saved_)) return;
    platform::setControlWord(own_);
    switched_ = true;
  }

 private:
  std::uint16_t saved_;
  std::uint16_t own_;
  bool switched_ = false;
};

enum class PartClass { finite, zero, nan, infinite };

// From the bits, so that no comparison can raise an exception: the exponent
// field, and the explicit integer bit of the significand. Subnormal parts
// count as zero; encodings the unit rejects as operands count as NaN.
PartClass classOf(Extended x) {
  std::uint64_t significand;
  std::uint16_t signAndExponent;
  unsigned char bytes[sizeof(Extended)];
  std::memcpy(bytes, &x, sizeof bytes);
  std::memcpy(&significand, bytes, sizeof significand);
  std::memcpy(&signAndExponent, bytes + sizeof significand, sizeof signAndExponent);
  const unsigned exponent = signAndExponent & 0x7FFFu;
  const bool integerBit = (significand >> 63) != 0;
  if (exponent == 0) return PartClass::zero;
  if (!integerBit) return PartClass::nan;
  if (exponent == 0x7FFF) return (significand << 1) == 0 ? PartClass::infinite : PartClass::nan;
  return PartClass::finite;
}

// Below this size a part's square, and the sum of two such squares, stay
// within the extended range.
constexpr Extended SQUARE_LIMIT = 0x1p8191L;

// x² + y² needs the function's own word only for parts this large.
void prepareSquares(FunctionEnvironment& environment, Complex z) {
  if (fabsl(z.re) >= SQUARE_LIMIT || fabsl(z.im) >= SQUARE_LIMIT) environment.maskOverflow();
}

// The special arguments common to the complex functions: a NaN part is a
// DOMAIN error, otherwise an infinite part an OVERFLOW error. Gives z with its
// zero-class parts made exact zeros of the same sign.
Complex ordinaryArgument(Complex z, std::string_view name) {
  const PartClass x = classOf(z.re);
  const PartClass y = classOf(z.im);
  if (x == PartClass::nan || y == PartClass::nan) mathError(MathError::domain, name);
  if (x == PartClass::infinite || y == PartClass::infinite) mathError(MathError::overflow, name);
  return {x == PartClass::zero ? copysignl(0, z.re) : z.re, y == PartClass::zero ? copysignl(0, z.im) : z.im};
}

// e^x; an OVERFLOW error for x · log2 e at or above 16384.
Extended exponentialOf(Extended x, std::string_view name) {
  if (!elementary::exponentialInRange(x)) mathError(MathError::overflow, name);
  return elementary::exponential(x);
}

// (ln |z|, Arg z) for finite z, not both parts zero.
Complex logarithmOf(Complex z, std::string_view name) {
  const Extended x = z.re;
  const Extended y = z.im;
  if (y == 0) return {logl(fabsl(x)), x > 0 ? 0 : PI_EXTENDED};  // whatever the sign of the zero
  if (x == 0) return {logl(fabsl(y)), copysignl(HALF_PI, y)};
  const Extended square = x * x + y * y;
  if (square == HUGE_VALL) mathError(MathError::overflow, name);
  const Extended ax = fabsl(x);
  const Extended ay = fabsl(y);
  Extended theta = ax < ay ? HALF_PI - atanl(ax / ay) : atanl(ay / ax);
  if (x < 0) theta = PI_EXTENDED - theta;
  if (y < 0) theta = -theta;
  return {logl(sqrtl(square)), theta};
}

}  // namespace

FloatingPointError faultKind(std::uint16_t statusWord, std::uint16_t controlWord, std::uint16_t opcode) {
  const std::uint16_t pending = statusWord & static_cast<std::uint16_t>(~controlWord) & EXCEPTION_FLAGS;
  if ((pending & INVALID_FLAG) != 0) {
    if ((statusWord & STACK_FAULT) != 0)
      return (statusWord & CONDITION_C1) != 0 ? FloatingPointError::stackOverflow
                                              : FloatingPointError::stackUnderflow;
    if (opcode == FSQRT_OPCODE) return FloatingPointError::squareRoot;
    return FloatingPointError::invalid;
  }
  if ((pending & ZERO_DIVIDE_FLAG) != 0) return FloatingPointError::divideByZero;
  if ((pending & OVERFLOW_FLAG) != 0) return FloatingPointError::overflow;
  if ((pending & UNDERFLOW_FLAG) != 0) return FloatingPointError::underflow;
  if ((pending & PRECISION_FLAG) != 0) return FloatingPointError::inexact;
  if ((pending & DENORMAL_FLAG) != 0) return FloatingPointError::denormal;
  return FloatingPointError::unemulated;
}

void mathError(MathError kind, std::string_view name) {
  const ErrorEntry* error = findError('M', 6200 + static_cast<int>(kind));
  assert(error != nullptr && "kinds 4 and 6 end nothing and are never reported");
  Message report = Message::report(*error);
  report.add(": MATH\r\n- ").add(name).add(": ").add(error->text).add("\r\n");
  report.writeTo(platform::STDERR);
  endProcess(1);
}

Complex cexp(Complex z, std::string_view name) {
  FunctionEnvironment environment;
  const Complex w = ordinaryArgument(z, name);
  const Extended size = fabsl(w.im);
  // Between 2^27 and 2^31 the loss is only partial: no message, and the value is used.
  if (size > TOTAL_LOSS_LIMIT) mathError(MathError::tloss, name);
  if (!elementary::exponentialInRange(w.re)) mathError(MathError::overflow, name);
  return elementary::complexExponential(w);
}

Complex clog(Complex z, std::string_view name) {
  FunctionEnvironment environment;
  const Complex w = ordinaryArgument(z, name);
  if (w.re == 0 && w.im == 0) mathError(MathError::domain, name);
  prepareSquares(environment, w);
  return logarithmOf(w, name);
}

Complex csqrt(Complex z, std::string_view name) {
  FunctionEnvironment environment;
  const Complex w = ordinaryArgument(z, name);
  const Extended x = w.re;
  const Extended y = w.im;
  if (x == 0 && y == 0) return {0, 0};
  // √|t| × (cos π/4, ±sin π/4), the form the impedance of a layer takes
  if (x == 0) return elementary::imaginaryRoot(y);
  // On the real axis half the argument is 0 or π/2 exactly.
  if (y == 0) return x > 0 ? Complex{sqrtl(x), 0} : Complex{0, sqrtl(-x)};
  // Elsewhere: the logarithm, both parts halved, the exponential.
  prepareSquares(environment, w);
  const Complex L = logarithmOf(w, name);
  const Extended root = exponentialOf(L.re / 2, name);
  const Extended half = L.im / 2;
  // Half the argument lies within ±π/2. Above π/4 its cosine is taken as the
  // sine of what is left to π/2, measured against the same extended π/2 the
  // argument was built from: the real part can then never come out negative.
  Extended cosine;
  Extended sine;
  const Extended size = fabsl(half);
  if (size > QUARTER_PI) {
    const Extended rest = HALF_PI - size;  // exact
    elementary::sineAndCosine(rest, cosine, sine);  // cos(half) = sin(rest), |sin(half)| = cos(rest)
    sine = copysignl(sine, half);
  } else {
    elementary::sineAndCosine(half, sine, cosine);
  }
  return {root * cosine, root * sine};
}

Extended cabs(Complex z, std::string_view name) {
  FunctionEnvironment environment;
  const Complex w = ordinaryArgument(z, name);
  if (w.re == 0 && w.im == 0) return 0;
  // No scaling: the extended range holds the square of every single or double.
  prepareSquares(environment, w);
  const Extended modulus = elementary::modulus(w);
  if (modulus == HUGE_VALL) mathError(MathError::overflow, name);
  return modulus;
}

Extended atan(Extended x, std::string_view name) {
  FunctionEnvironment environment;
  switch (classOf(x)) {
    case PartClass::nan: mathError(MathError::domain, name);
    case PartClass::infinite: return copysignl(HALF_PI, x);
    case PartClass::zero: return x;
    case PartClass::finite: break;
  }
  return elementary::arctangent(x);
}

OverflowMasked::OverflowMasked() : saved_(platform::controlWord()) {
  platform::setControlWord(static_cast<std::uint16_t>(saved_ | OVERFLOW_MASK));
}

OverflowMasked::~OverflowMasked() {
  platform::clearFloatingPointExceptions();
  platform::setControlWord(saved_);
}

FaultsHeld::FaultsHeld() : saved_(platform::controlWord()) {
  platform::setControlWord(static_cast<std::uint16_t>(saved_ | EXCEPTION_FLAGS));
}

bool FaultsHeld::raised() const {
  return (platform::statusWord() & static_cast<std::uint16_t>(~saved_) & EXCEPTION_FLAGS) != 0;
}

FaultsHeld::~FaultsHeld() {
  // Back under a word that traps them, the flags would end the run at the
  // next operation.
  if (raised()) platform::clearFloatingPointExceptions();
  platform::setControlWord(saved_);
}

void startFloatingPoint(bool (*unitPresent)()) {
  const bool present = unitPresent != nullptr ? unitPresent() : platform::hasFloatingPointUnit();
  if (!present) {
    Message report = Message::report(Error::noFloatingPointUnit);
    report.add("\r\n- ").add(entryOf(Error::noFloatingPointUnit).text).add("\r\n");
    report.writeTo(platform::STDERR);
    endProcess(255);
  }
  platform::resetFloatingPointUnit();
  platform::armFloatingPointTraps(onFault);
  platform::setControlWord(RUN_CONTROL_WORD);
}

}  // namespace textio
