// mtforward/sweep.h — the built-in frequencies and the sweep over them.
#pragma once

namespace mtforward {

// Computes the response at every built-in frequency into the sounding table:
// the values computeResponse gives one frequency after another in ascending
// order, and where that order meets a fault, the same end of the run.
void sweepFrequencies();

}  // namespace mtforward
