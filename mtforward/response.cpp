// mtforward/response.cpp — the layered-earth impedance recursion at one frequency.
#include "mtforward/response.h"

#include <cmath>
#include <cstdint>

#include "mtforward/constants.h"
#include "textio/numeric.h"

namespace mtforward {

namespace {

using textio::Complex;
using textio::Extended;
using textio::roundToSingle;

// A complex value as stored: two singles, real part first.
struct StoredComplex {
  float re = 0;
  float im = 0;
};

StoredComplex store(Complex value) { return {roundToSingle(value.re), roundToSingle(value.im)}; }
Complex widen(StoredComplex value) { return {value.re, value.im}; }
Complex real(Extended x) { return {x, 0}; }

// Room for twice the layers a model can hold. Every slot a call reads it has
// written earlier in the same call.
constexpr int WORKING_LAYERS = 20;
static_assert(WORKING_LAYERS >= MAX_LAYERS);

}  // namespace

// The layered-earth recursion, from the half-space up:
//   Z_K = z (Z_{K+1} + z tanh(kh)) / (z + Z_{K+1} tanh(kh)),  tanh(kh) = (1 - E) / (1 + E),
// with E = exp(-2 h k), k = sqrt(i w / rho) and z = rho k the intrinsic impedance of layer K.
// The working storage is static, as all of the sounding program's is: it exists
// once for the run, and every value a call reads it has written in that call.
void computeResponse(const std::int32_t& layerCount, const float& frequency,
                     const std::array<float, MAX_LAYERS>& resistivity,
                     const std::array<float, MAX_LAYERS>& thickness, float& apparentResistivity,
                     float& phase) {
  static StoredComplex impedance[WORKING_LAYERS];  // Z_K of layer K in element K - 1
  static StoredComplex k;                          // propagation constant of the layer in hand
  const int N = layerCount;
  const auto rho = [&](int layer) { return static_cast<Extended>(resistivity[static_cast<std::size_t>(layer - 1)]); };
  const auto h = [&](int layer) { return static_cast<Extended>(thickness[static_cast<std::size_t>(layer - 1)]); };
  const auto Z = [&](int layer) -> StoredComplex& { return impedance[layer - 1]; };

  // ωμ0, with ω = 2πf left unrounded
  const Extended omega = static_cast<Extended>(frequency) * TWO_PI;
  const float w = roundToSingle(omega * MU0);

  // the bottom half-space: its intrinsic impedance
  float t = roundToSingle(w / rho(N));
  Z(N) = store(real(rho(N)) * textio::csqrt({0, t}));

  // carry the impedance up through layers N-1 … 1, with tanh(kh) multiplied
  // through by 1 + E so that neither a tanh nor a division by 1 + E is formed
  for (int K = N - 1; K >= 1; --K) {
    t = roundToSingle(w / rho(K));
    k = store(textio::csqrt({0, t}));
    const StoredComplex P = store(real(h(K)) * widen(k));
    const StoredComplex E = store(textio::cexp(real(-2) * widen(P)));
    const StoredComplex T1 = store(real(1) - widen(E));
    const StoredComplex T2 = store(real(1) + widen(E));
    const Complex z = real(rho(K)) * widen(k);  // intrinsic impedance of layer K
    const StoredComplex NUM = store(z * widen(T1) + widen(Z(K + 1)) * widen(T2));
    const StoredComplex DEN = store(z * widen(T2) + widen(Z(K + 1)) * widen(T1));
    Z(K) = store((widen(NUM) / widen(DEN)) * z);
  }
  const StoredComplex surface = Z(1);

  // the size of the impedance angle; degrees counted with 22/7 for π
  const Extended ratio = -static_cast<Extended>(surface.im) / surface.re;
  const float phi = roundToSingle(std::fabs(textio::atan(ratio) * DEGREES_PER_HALF_TURN / PI));

  // |Z|² / ωμ0, as the reciprocal of the stored w times the stored square
  const float A = roundToSingle(textio::cabs(widen(surface)));
  const float A2 = roundToSingle(static_cast<Extended>(A) * A);
  const float rhoA = roundToSingle((1 / static_cast<Extended>(w)) * A2);

  // written only now: a fault above leaves both slots as they were
  phase = phi;
  apparentResistivity = rhoA;
}

}  // namespace mtforward
