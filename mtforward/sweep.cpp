// mtforward/sweep.cpp — the built-in frequency table and the sweep.
#include "mtforward/sweep.h"

#include "mtforward/model.h"

namespace mtforward {

SoundingTable soundingTable;  // TODO(helper): the frequency table

void sweepFrequencies() {}  // TODO(helper)

}  // namespace mtforward
