// mtforward/report.h — the sounding report on output unit 2.
#pragma once

namespace mtforward {

// Echoes the model and writes one line per frequency of the sounding table.
// The first record connects unit 2 to the report file.
void writeSoundingReport();

}  // namespace mtforward
