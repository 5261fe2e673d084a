// mtforward/sweep_kernel.h — the response at all the frequencies of a sweep at once.
#pragma once

#include <span>

#include "mtforward/model.h"

namespace mtforward {

// What computeResponse gives at each frequency, bit for bit, with the steps of
// all frequencies interleaved layer by layer so that the unit can overlap
// them. Nothing here ends the run: where computeResponse would have ended it
// (a floating-point error or a function's math error) at any of the
// frequencies, this gives false, and the result slots hold nothing of use.
// The three spans have the same length, at most FREQUENCY_COUNT.
bool computeResponses(const LayerModel& model, std::span<const float> frequency,
                      std::span<float> apparentResistivity, std::span<float> phase);

}  // namespace mtforward
