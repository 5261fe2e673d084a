// mtforward/sweep.cpp — the sweep over the built-in frequencies.
#include "mtforward/sweep.h"

#include <cstddef>
#include <cstdint>
#include <span>

#include "mtforward/model.h"
#include "mtforward/response.h"
#include "mtforward/sweep_kernel.h"

namespace mtforward {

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
