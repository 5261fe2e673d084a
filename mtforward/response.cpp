// mtforward/response.cpp — the layered-earth impedance recursion.
#include "mtforward/response.h"

namespace mtforward {

void computeResponse(const std::int32_t&, const float&, const std::array<float, MAX_LAYERS>&,
                     const std::array<float, MAX_LAYERS>&, float&, float&) {}  // TODO(helper)

}  // namespace mtforward
