// bench/sweep_bench.cpp — one full sweep of the 102 built-in frequencies.
#include <benchmark/benchmark.h>

#include "mtforward/model.h"
#include "mtforward/sweep.h"
#include "textio/numeric.h"

namespace {

using mtforward::layerModel;
using mtforward::soundingTable;

// The program's arithmetic set-up: control word 0x1332 and traps armed, so
// that the functions pay for their own control-word changes as in a real run.
void startArithmetic() {
  static const bool started = [] {
    textio::startFloatingPoint();
    return true;
  }();
  (void)started;
}

void sweep(benchmark::State& state) {
  startArithmetic();
  for (auto _ : state) {
    mtforward::sweepFrequencies();
    benchmark::DoNotOptimize(soundingTable.apparentResistivity.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * soundingTable.frequencyCount);
}

void tenLayerSweep(benchmark::State& state) {
  layerModel = {10, {10, 300, 50, 1000, 5, 200, 2000, 30, 100, 1}, {20, 150, 400, 1000, 80, 600, 2500, 3000, 5000}};
  sweep(state);
}

void halfSpaceSweep(benchmark::State& state) {
  layerModel = {1, {100}, {}};
  sweep(state);
}

BENCHMARK(tenLayerSweep)->Unit(benchmark::kMicrosecond);
BENCHMARK(halfSpaceSweep)->Unit(benchmark::kMicrosecond);

}  // namespace
