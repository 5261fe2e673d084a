// mtforward/report.cpp — the report layouts and statements.
#include "mtforward/report.h"

namespace mtforward {

void writeSoundingReport() {}  // TODO(helper)

}  // namespace mtforward
