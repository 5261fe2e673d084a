// mtforward/sweep.h — the built-in frequencies and the sweep over them.
#pragma once

namespace mtforward {

// Computes the response at every built-in frequency, in ascending order, into
// the sounding table.
void sweepFrequencies();

}  // namespace mtforward
