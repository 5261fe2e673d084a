// mtforward/sweep.cpp — the sweep over the built-in frequencies.
#include "mtforward/sweep.h"

#include <cstddef>
#include <cstdint>

#include "mtforward/model.h"
#include "mtforward/response.h"

namespace mtforward {

void sweepFrequencies() {
  static float frequency;  // the call's own copy: the table is never handed out for writing

  soundingTable.frequencyCount = FREQUENCY_COUNT;
  const std::int32_t bound = soundingTable.frequencyCount;
  for (std::int32_t i = 1; i <= bound; ++i) {
    const auto slot = static_cast<std::size_t>(i - 1);
    frequency = soundingTable.frequency[slot];
    computeResponse(layerModel.layerCount, frequency, layerModel.resistivity, layerModel.thickness,
                    soundingTable.apparentResistivity[slot], soundingTable.phase[slot]);
  }
}

}  // namespace mtforward
