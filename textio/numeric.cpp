// textio/numeric.cpp — complex operations, functions and the fault reports.
#include "textio/numeric.h"

namespace textio {

void startFloatingPoint(bool (*)()) {}  // TODO(helper)

}  // namespace textio
