// mtforward/constants.h — the constants of the impedance recursion, as exact singles.
#pragma once

#include <bit>
#include <cstdint>

#include "textio/numeric.h"

namespace mtforward {

// PI is 22/7, not π: the reports have always used it, and every printed phase
// (44.9819 for a half-space) depends on it. MU0 is formed from it in single
// precision and sits one unit in the last place below 4 × 22/7 × 1e-7.
constexpr float PI = std::bit_cast<float>(0x40492492u);
constexpr float TWO_PI = std::bit_cast<float>(0x40C92492u);
constexpr float MU0 = std::bit_cast<float>(0x35A8BB19u);
constexpr float DEGREES_PER_HALF_TURN = std::bit_cast<float>(0x43340000u);

static_assert(PI == static_cast<float>(static_cast<textio::Extended>(22) / 7), "PI is 22/7 rounded");
static_assert(TWO_PI == static_cast<float>(static_cast<textio::Extended>(44) / 7), "TWO_PI is 44/7 rounded");
static_assert(static_cast<textio::Extended>(TWO_PI) == 2 * static_cast<textio::Extended>(PI));
// 4 × PI is exact and so is its product with the single 1e-7: the one rounding
// is the store.
static_assert(MU0 == static_cast<float>(4 * static_cast<textio::Extended>(PI) * static_cast<textio::Extended>(1e-7f)));
static_assert(std::bit_cast<std::uint32_t>(static_cast<float>(static_cast<textio::Extended>(88) / 7 * 1e-7L)) ==
              std::bit_cast<std::uint32_t>(MU0) + 1);
static_assert(DEGREES_PER_HALF_TURN == 180);

}  // namespace mtforward
