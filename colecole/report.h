// colecole/report.h — the spectrum report on output unit 1.
#pragma once

#include "colecole/params.h"

namespace colecole {

// The empty line, the title, the parameter line and the column headings. Its
// first record is the first output to unit 1, which connects the report file.
void writeSpectrumHeader(const ColeColeParams& params);

// One report line: the frequency in hertz, the amplitude and the phase in
// milliradians. By reference, as every argument of the spectrum program goes:
// the driver hands over the frequency table's own slot.
void writeSpectrumRow(const float& frequency, const float& amplitude, const float& phaseMrad);

}  // namespace colecole
