// mtforward/sweep.cpp — the built-in frequency table and the sweep over it.
#include "mtforward/sweep.h"

#include <array>
#include <span>

#include "mtforward/model.h"
#include "mtforward/response.h"
#include "mtforward/sweep_kernel.h"

namespace mtforward {

namespace {

// Hertz, one decade per line. The decades are deliberately not alike; each
// line is as the sounding tables have always had it.
constexpr std::array<float, FREQUENCY_COUNT> BUILT_IN_FREQUENCIES = {
    // 1e-4: has 9e-4 but no 1.75e-4, unlike the next four decades
    0.0001f, 0.000125f, 0.00015f, 0.0002f, 0.00025f, 0.0003f, 0.0004f, 0.0005f, 0.0006f, 0.0007f, 0.0008f, 0.0009f,
    // 1e-3 to 1e0: have 1.75 and stop at 8, with no 9
    0.001f, 0.00125f, 0.0015f, 0.00175f, 0.002f, 0.0025f, 0.003f, 0.004f, 0.005f, 0.006f, 0.007f, 0.008f,
    0.01f, 0.0125f, 0.015f, 0.0175f, 0.02f, 0.025f, 0.03f, 0.04f, 0.05f, 0.06f, 0.07f, 0.08f,
    0.1f, 0.125f, 0.15f, 0.175f, 0.2f, 0.25f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f,
    1.0f, 1.25f, 1.5f, 1.75f, 2.0f, 2.5f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f,
    // 1e1: no 17.5
    10.0f, 12.5f, 15.0f, 20.0f, 25.0f, 30.0f, 40.0f, 50.0f, 60.0f, 70.0f, 80.0f,
    // 1e2: neither 175 nor 800
    100.0f, 125.0f, 150.0f, 200.0f, 250.0f, 300.0f, 400.0f, 500.0f, 600.0f, 700.0f,
    // 1e3: no 1750
    1000.0f, 1250.0f, 1500.0f, 2000.0f, 2500.0f, 3000.0f, 4000.0f, 5000.0f, 6000.0f, 7000.0f, 8000.0f,
    // 1e4: no 12500, no 17500, no 25000
    10000.0f, 15000.0f, 20000.0f, 30000.0f, 40000.0f, 50000.0f, 60000.0f, 70000.0f, 80000.0f,
    // the table ends with 100 kHz alone
    100000.0f,
};

constexpr bool ascending(const std::array<float, FREQUENCY_COUNT>& table) {
  for (std::size_t i = 1; i < table.size(); ++i)
    if (!(table[i - 1] < table[i])) return false;
  return true;
}
static_assert(ascending(BUILT_IN_FREQUENCIES));

}  // namespace

SoundingTable soundingTable{.frequency = BUILT_IN_FREQUENCIES};

void sweepFrequencies() {
  static float frequency;  // the call's own copy: the table is never handed out for writing

  soundingTable.frequencyCount = FREQUENCY_COUNT;
  const std::int32_t bound = soundingTable.frequencyCount;
  const auto slots = static_cast<std::size_t>(bound);
  // All frequencies at once. Where that would have met a fault, they go one at
  // a time, and the run ends at the first fault as it always has.
  if (computeResponses(layerModel, std::span<const float>(soundingTable.frequency).first(slots),
                       std::span<float>(soundingTable.apparentResistivity).first(slots),
                       std::span<float>(soundingTable.phase).first(slots)))
    return;
  for (std::int32_t i = 1; i <= bound; ++i) {
    const auto slot = static_cast<std::size_t>(i - 1);
    frequency = soundingTable.frequency[slot];
    computeResponse(layerModel.layerCount, frequency, layerModel.resistivity, layerModel.thickness,
                    soundingTable.apparentResistivity[slot], soundingTable.phase[slot]);
  }
}

}  // namespace mtforward
