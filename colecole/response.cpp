// colecole/response.cpp — the Cole-Cole dispersion at one frequency and the complex power it needs.
#include "colecole/response.h"

#include <bit>
#include <cstdint>
#include <string_view>

namespace colecole {

namespace {

using textio::Complex;
using textio::Extended;
using textio::roundToSingle;

// 44/7, not 2π: the spectra have always been computed with π = 22/7, and every
// printed digit depends on it. Only complexPower's angle uses the true π/2.
constexpr float TWO_PI = std::bit_cast<float>(std::uint32_t{0x40C92492});
static_assert(TWO_PI == static_cast<float>(44.0L / 7.0L), "TWO_PI is the single nearest 44/7");

constexpr float MRAD_PER_RAD = 1000.0f;

// Math errors of the complex power are reported under this name.
constexpr std::string_view POWER_NAME = "** ";

// Some values are kept in single precision as well while the computation goes
// on from their unrounded form: the store shows only when the value is beyond
// the single range, and then it ends the run ("overflow").
void keepSingle(Extended x) { static_cast<void>(roundToSingle(x)); }

}  // namespace

void coleColeResponse(const ColeColeParams& params, const float& frequency, float& amplitude,
                      float& phaseMrad) {
  const Extended w = Extended{frequency} * Extended{TWO_PI};  // exact: two singles
  keepSingle(w);
  const Extended b = w * Extended{params.tau};
  keepSingle(b);

  // (i w tau)^c: the base lies on the imaginary axis, b unrounded.
  const Complex Y = complexPower({0, b}, {Extended{params.c}, 0});
  keepSingle(Y.im);

  // D = 1 + Y, held in single precision.
  const float y1 = roundToSingle(Y.re);
  const float Dr = roundToSingle(Extended{y1} + 1);
  const float Di = roundToSingle(Y.im);

  // 1 - 1 / D, by the textbook quotient without scaling.
  const Complex Q = Complex{1, 0} / Complex{Extended{Dr}, Extended{Di}};
  const Complex S = Complex{1, 0} - Q;

  const float w1 = roundToSingle(Extended{params.m} * S.re);
  const Extended w2 = Extended{params.m} * S.im;
  keepSingle(w2);

  // (Zr, Zi) is R(w).
  const float Zr = roundToSingle(Extended{params.R0} * (1 - Extended{w1}));
  const float Zi = roundToSingle(-(Extended{params.R0} * w2));

  // The arctangent of the ratio, not the full argument. Zr = 0 ends the run
  // here: "divide by 0", or "invalid" when Zi is zero too (R0 = 0).
  phaseMrad = roundToSingle(textio::atan(Extended{Zi} / Extended{Zr}) * Extended{MRAD_PER_RAD});
  amplitude = roundToSingle(textio::cabs({Extended{Zr}, Extended{Zi}}));
}

Complex complexPower(const Complex& B, const Complex& E) {
  const Extended p = E.re;
  const Extended q = E.im;
  // A zero base: the exponent alone decides.
  if (B.re == 0 && B.im == 0) {
    if (p > 0) return {0, 0};
    if (q != 0) textio::mathError(textio::MathError::domain, POWER_NAME);
    if (p == 0) return {1, 0};
    textio::mathError(textio::MathError::sing, POWER_NAME);
  }

  // For a base (0, y) clog's angle is +-pi/2 in full extended precision
  // (1.57079632679489661926), never 22/7; its errors and cexp's are this
  // operation's own, hence the name.
  const Complex L = textio::clog(B, POWER_NAME);
  Complex P;
  {
    // An overflowing part becomes an infinity here; cexp reports it.
    textio::OverflowMasked masked;
    P = E * L;
  }
  return textio::cexp(P, POWER_NAME);
}

}  // namespace colecole
