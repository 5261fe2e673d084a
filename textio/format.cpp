// textio/format.cpp — the layout walker and the fixed-point rendering.
#include "textio/format.h"

namespace textio {

void formattedWrite(int, const FormatSpec&, std::span<const float>) {}  // TODO(helper)
std::string formatFixed(float, int width, int) { return std::string(static_cast<std::size_t>(width), '?'); }  // TODO(helper)

}  // namespace textio
