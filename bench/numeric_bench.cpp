// bench/numeric_bench.cpp — what the fault machinery costs the arithmetic of the
// impedance recursion: the same work under the run's control word with the
// trap handler armed, and under the unit's default word with every exception masked.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>

#include "textio/numeric.h"
#include "textio/platform.h"

namespace {

using textio::Complex;
using textio::Extended;
using textio::roundToSingle;

constexpr std::uint16_t DEFAULT_CONTROL_WORD = 0x037F;

enum Mode : std::int64_t { masked = 0, trapping = 1 };

void enterMode(const benchmark::State& state) {
  if (state.range(0) == trapping) {
    textio::startFloatingPoint();
  } else {
    textio::platform::setControlWord(DEFAULT_CONTROL_WORD);
  }
}

struct Stored {
  float re = 0;
  float im = 0;
};
Stored store(Complex z) { return {roundToSingle(z.re), roundToSingle(z.im)}; }
Complex widen(Stored z) { return {z.re, z.im}; }

// A three-layer model (10, 1000, 1 ohm-metres over 200 and 3000 m) and the
// frequency factor w = ωμ0 of 102 frequencies from 1e-4 to 1e5 Hz.
struct Model {
  std::array<float, 3> rho{10, 1000, 1};
  std::array<float, 2> h{200, 3000};
  std::array<float, 102> w{};
  Model() {
    const Extended mu0 = 1.2571428e-6f;
    for (std::size_t i = 0; i < w.size(); ++i) {
      const Extended f = powl(10, -4 + 9 * static_cast<Extended>(i) / 101);
      w[i] = roundToSingle(f * 6.2857141f * mu0);
    }
  }
};

// The recursion with its rounding points; the surface impedance of one frequency.
Stored surfaceImpedance(const Model& model, float w) {
  const int N = 3;
  const auto rho = [&](int layer) { return static_cast<Extended>(model.rho[static_cast<std::size_t>(layer - 1)]); };
  const auto h = [&](int layer) { return static_cast<Extended>(model.h[static_cast<std::size_t>(layer - 1)]); };
  float t = roundToSingle(w / rho(N));
  Stored Z = store(Complex(rho(N)) * textio::csqrt({0, t}));
  for (int K = N - 1; K >= 1; --K) {
    t = roundToSingle(w / rho(K));
    const Stored k = store(textio::csqrt({0, t}));
    const Stored P = store(Complex(h(K)) * widen(k));
    const Stored E = store(textio::cexp(Complex(-2) * widen(P)));
    const Stored T1 = store(Complex(1) - widen(E));
    const Stored T2 = store(Complex(1) + widen(E));
    const Complex z = Complex(rho(K)) * widen(k);
    const Stored NUM = store(z * widen(T1) + widen(Z) * widen(T2));
    const Stored DEN = store(z * widen(T2) + widen(Z) * widen(T1));
    Z = store((widen(NUM) / widen(DEN)) * z);
  }
  return Z;
}

void BM_Recursion(benchmark::State& state) {
  enterMode(state);
  const Model model;
  for (auto _ : state) {
    for (float w : model.w) {
      Stored Z = surfaceImpedance(model, w);
      benchmark::DoNotOptimize(Z);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(model.w.size()));
}

// The single operations, each result stored as the recursion stores it.
template <typename Operation>
void runOperation(benchmark::State& state, Operation operation) {
  enterMode(state);
  Stored a{1.25f, -0.5f};
  Stored b{0.75f, 2.0f};
  for (auto _ : state) {
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
    Stored r = store(operation(widen(a), widen(b)));
    benchmark::DoNotOptimize(r);
  }
}

void BM_Product(benchmark::State& state) {
  runOperation(state, [](Complex a, Complex b) { return a * b; });
}
void BM_Quotient(benchmark::State& state) {
  runOperation(state, [](Complex a, Complex b) { return a / b; });
}
void BM_Csqrt(benchmark::State& state) {
  runOperation(state, [](Complex, Complex b) { return textio::csqrt({0, b.im}); });
}
void BM_Cexp(benchmark::State& state) {
  runOperation(state, [](Complex a, Complex b) { return textio::cexp(Complex(-2) * (a * b)); });
}

}  // namespace

BENCHMARK(BM_Recursion)->ArgName("trapping")->Arg(masked)->Arg(trapping);
BENCHMARK(BM_Product)->ArgName("trapping")->Arg(masked)->Arg(trapping);
BENCHMARK(BM_Quotient)->ArgName("trapping")->Arg(masked)->Arg(trapping);
BENCHMARK(BM_Csqrt)->ArgName("trapping")->Arg(masked)->Arg(trapping);
BENCHMARK(BM_Cexp)->ArgName("trapping")->Arg(masked)->Arg(trapping);
