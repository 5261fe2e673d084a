// mtforward/sweep_kernel.cpp — the impedance recursion at all the frequencies of a
// sweep at once, layer by layer.
#include "mtforward/sweep_kernel.h"

#include <cmath>
#include <cstddef>

#include "mtforward/constants.h"
#include "textio/elementary.h"
#include "textio/numeric.h"

namespace mtforward {

namespace {

using textio::Complex;
using textio::Extended;
using textio::roundedToSingle;

// The arithmetic is computeResponse's, operation for operation; only the order
// differs. Each group of steps runs over all the frequencies before the next,
// so that the unit overlaps the frequencies' chains of dependent operations,
// and every stored value is kept, in the arrays below, as the single it is.
// The faults are held meanwhile: where computeResponse would have ended the
// run, the flags or a function's argument show it at the end.

// A stored complex value of each frequency.
struct Lane {
  float re[FREQUENCY_COUNT];
  float im[FREQUENCY_COUNT];
};

// The working values of each frequency, by the names of the recursion.
struct Lanes {
  float w[FREQUENCY_COUNT];
  Lane Z;  // the impedance carried up: Z_K+1, then Z_K
  Lane k;
  Lane P;
  Lane E;
  Lane T1;
  Lane T2;
  Lane NUM;
  Lane DEN;
};

Complex real(Extended x) { return {x, 0}; }
Complex stored(const Lane& lane, std::size_t i) { return {lane.re[i], lane.im[i]}; }
void store(Complex value, Lane& lane, std::size_t i) {
  lane.re[i] = static_cast<float>(value.re);
  lane.im[i] = static_cast<float>(value.im);
}

// What follows is computed from the arrays anew. The unit has eight
// registers; what the compiler would keep beyond them it puts aside in the
// extended format, which the unit stores and loads several times as slowly as
// the singles it can read again instead.
void separately() { asm("" ::: "memory"); }

bool finite(Extended x) { return fabsl(x) < HUGE_VALL; }

using textio::elementary::TOTAL_LOSS_LIMIT;
// Below this x, e^x is under 2^-150 and its rounding to single a zero whatever
// the cosine and sine. The zeros' signs cannot reach T1 or T2: 1 − (±0) = 1,
// and 0 − (±0) and 0 + (±0) are +0.
constexpr Extended VANISHING_EXPONENT = -104;  // 150 ln 2 = 103.97…

// csqrt(0 + i·t) for a stored t; clears `ordinary` where csqrt would report
// its argument.
Complex rootOfImaginary(Extended t, bool& ordinary) {
  if (!finite(t)) ordinary = false;
  return t == 0 || !finite(t) ? Complex{0, 0} : textio::elementary::imaginaryRoot(t);
}

// cexp(z), or a value whose rounding to single is the same; clears
// `ordinary` where cexp would report its argument.
Complex exponentialOf(Complex z, bool& ordinary) {
  if (!finite(z.re) || !(fabsl(z.im) <= TOTAL_LOSS_LIMIT) || !textio::elementary::exponentialInRange(z.re)) {
    ordinary = false;
    return {0, 0};
  }
  if (z.re < VANISHING_EXPONENT) return {0, 0};
  return textio::elementary::complexExponential(z);
}

}  // namespace

bool computeResponses(const LayerModel& model, std::span<const float> frequency,
                      std::span<float> apparentResistivity, std::span<float> phase) {
  static Lanes lanes;
  auto& w = lanes.w;
  auto& Z = lanes.Z;
  auto& k = lanes.k;
  auto& P = lanes.P;
  auto& E = lanes.E;
  auto& T1 = lanes.T1;
  auto& T2 = lanes.T2;
  auto& NUM = lanes.NUM;
  auto& DEN = lanes.DEN;
  const int N = model.layerCount;
  const std::size_t count = frequency.size();
  if (N < 1 || N > MAX_LAYERS || count > FREQUENCY_COUNT) return false;
  const auto rho = [&](int layer) {
    return static_cast<Extended>(model.resistivity[static_cast<std::size_t>(layer - 1)]);
  };
  const auto h = [&](int layer) { return static_cast<Extended>(model.thickness[static_cast<std::size_t>(layer - 1)]); };

  textio::FaultsHeld held;
  bool ordinary = true;  // no function met an argument it would report

  // ωμ0, and the intrinsic impedance of the bottom half-space
  for (std::size_t i = 0; i < count; ++i) {
    const Extended omega = static_cast<Extended>(frequency[i]) * TWO_PI;
    w[i] = static_cast<float>(omega * MU0);
    const Extended t = roundedToSingle(w[i] / rho(N));
    store(real(rho(N)) * rootOfImaginary(t, ordinary), Z, i);
  }

  // carry the impedances up through layers N-1 … 1
  for (int K = N - 1; K >= 1; --K) {
    for (std::size_t i = 0; i < count; ++i) {
      const Extended t = roundedToSingle(w[i] / rho(K));
      store(rootOfImaginary(t, ordinary), k, i);
      store(real(h(K)) * stored(k, i), P, i);
    }
    for (std::size_t i = 0; i < count; ++i) {
      store(exponentialOf(real(-2) * stored(P, i), ordinary), E, i);
      store(real(1) - stored(E, i), T1, i);
      store(real(1) + stored(E, i), T2, i);
    }
    // (by value, and the lanes not captured at all: after each `separately`
    // a captured reference would be fetched anew)
    const auto z = [=](std::size_t i) { return real(rho(K)) * stored(lanes.k, i); };
    const auto numerator = [=](std::size_t i) {
      return z(i) * stored(lanes.T1, i) + stored(lanes.Z, i) * stored(lanes.T2, i);
    };
    const auto denominator = [=](std::size_t i) {
      return z(i) * stored(lanes.T2, i) + stored(lanes.Z, i) * stored(lanes.T1, i);
    };
    for (std::size_t i = 0; i < count; ++i) {
      NUM.re[i] = static_cast<float>(numerator(i).re);
      separately();
      NUM.im[i] = static_cast<float>(numerator(i).im);
      separately();
      DEN.re[i] = static_cast<float>(denominator(i).re);
      separately();
      DEN.im[i] = static_cast<float>(denominator(i).im);
    }
    for (std::size_t i = 0; i < count; ++i) {
      separately();
      store((stored(NUM, i) / stored(DEN, i)) * z(i), Z, i);
    }
  }

  // the phase and the apparent resistivity at the surface
  for (std::size_t i = 0; i < count; ++i) {
    const Complex surface = stored(Z, i);
    const Extended ratio = -surface.im / surface.re;
    ordinary &= finite(ratio) && finite(surface.re) && finite(surface.im);
    if (!ordinary) break;
    const Extended angle = ratio == 0 ? ratio : textio::elementary::arctangent(ratio);
    phase[i] = static_cast<float>(std::fabs(angle * DEGREES_PER_HALF_TURN / PI));
    const Extended A = roundedToSingle(textio::elementary::modulus(surface));
    const Extended A2 = roundedToSingle(A * A);
    apparentResistivity[i] = static_cast<float>((1 / static_cast<Extended>(w[i])) * A2);
  }
  return ordinary && !held.raised();
}

}  // namespace mtforward
