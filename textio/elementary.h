// textio/elementary.h — the values of e^x, cos y and sin y and the square root
// of an imaginary number as the complex functions form them, inline and
// without any report: the functions check their arguments, then compute with
// these, and code that checks the same arguments itself can use them directly.
#pragma once

#include "textio/numeric.h"

namespace textio::elementary {

// π as the unit holds it, and π/2 rounded to a 64-bit significand (the
// halving is exact, so it is the same constant scaled).
constexpr Extended PI_EXTENDED = 3.14159265358979323846264338327950288L;
constexpr Extended HALF_PI = PI_EXTENDED / 2;
// Beyond 2^31 in size, the angle of an exponential is lost entirely (TLOSS).
constexpr Extended TOTAL_LOSS_LIMIT = 2147483648.0L;
constexpr Extended LOG2_E = 1.44269504088896340735992468100189214L;
constexpr float EXPONENT_LIMIT = 16384;  // |x · log2 e| from here on: 0 or beyond the range

// sin y and cos y from the unit's own instruction, which reduces y against
// its internal π; |y| stays far below the 2^63 it accepts.
inline void sineAndCosine(Extended y, Extended& sine, Extended& cosine) {
  Extended s;
  Extended c;
  asm("fsincos" : "=t"(c), "=u"(s) : "0"(y));
  sine = s;
  cosine = c;
}

// Whether e^x lies within the range the exponential can give.
inline bool exponentialInRange(Extended x) { return x * LOG2_E < EXPONENT_LIMIT; }

// e^x as 2^(x · log2 e), t formed in extended precision; 0 for t at or below
// -16384. The caller keeps t below +16384.
inline Extended exponential(Extended x) {
  if (x == 0) return 1;
  const Extended t = x * LOG2_E;
  if (t <= -EXPONENT_LIMIT) return 0;
  // t = n + f with n the nearest integer and |f| ≤ ½: 2^f from the unit's
  // 2^x − 1, then scaled by 2^n.
  Extended n;
  asm("frndint" : "=t"(n) : "0"(t));
  const Extended f = t - n;
  Extended fractionPower;
  asm("f2xm1" : "=t"(fractionPower) : "0"(f));
  Extended power;
  asm("fscale" : "=t"(power) : "0"(fractionPower + 1), "u"(n));
  return power;
}

// e^x × (cos y, sin y) for finite x and y, |y| within the unit's reduction and
// e^x in range.
inline Complex complexExponential(Complex z) {
  Extended cosine = 1;
  Extended sine = z.im;  // sin ±0 = ±0
  if (z.im != 0) sineAndCosine(z.im, sine, cosine);
  const Extended scale = exponential(z.re);
  return {scale * cosine, scale * sine};
}

// √(0 + iy) for y ≠ 0: √|y| × (cos π/4, ±sin π/4) = √(|y|/2) × (1 ± i), the
// sign being that of y.
inline Complex imaginaryRoot(Extended y) {
  Extended root = (y < 0 ? -y : y) / 2;
  asm("fsqrt" : "+t"(root));
  return {root, y < 0 ? -root : root};
}

// √(x² + y²) for finite x and y, the squares and their sum in extended
// precision without scaling.
inline Extended modulus(Complex z) {
  Extended root = z.re * z.re + z.im * z.im;
  asm("fsqrt" : "+t"(root));
  return root;
}

// arctan x for finite x ≠ 0: the unit's partial arctangent of |x|, taken as
// π/2 − arctan(1/|x|) above 1; then the sign of x.
inline Extended arctangent(Extended x) {
  const Extended size = x < 0 ? -x : x;
  const bool large = size > 1;
  Extended angle;
  asm("fpatan" : "=t"(angle) : "0"(Extended{1}), "u"(large ? 1 / size : size) : "st(1)");
  if (large) angle = HALF_PI - angle;
  return x < 0 ? -angle : angle;
}

}  // namespace textio::elementary
