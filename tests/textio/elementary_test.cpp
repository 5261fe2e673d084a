// tests/textio/elementary_test.cpp — the inline function values against the
// C library's long double functions, which compute the same with the unit's
// instructions: the operand order and the branches show in the last bits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "textio/elementary.h"

namespace {

using textio::Complex;
using textio::Extended;
namespace elementary = textio::elementary;

// Every bit of an extended value, the sign of a zero included.
bool sameBits(Extended a, Extended b) { return std::memcmp(&a, &b, 10) == 0; }

// Arguments over many binades, both signs, with a few at the branch points.
std::vector<Extended> arguments() {
  std::vector<Extended> values = {1, -1, 0x1p-64L, 1 - 0x1p-64L, 1 + 0x1p-63L, 3, 0.5L, 1e-30L, 1e30L, 0x1p-277L};
  std::mt19937_64 random(19870501);
  std::uniform_real_distribution<double> exponent(-60, 60);
  std::uniform_real_distribution<double> fraction(1, 2);
  for (int i = 0; i < 20000; ++i) {
    const Extended x = std::ldexp(static_cast<Extended>(fraction(random)), static_cast<int>(exponent(random)));
    values.push_back(i % 2 ? x : -x);
  }
  return values;
}

TEST(Elementary, ArctangentAsTheLibrarys) {
  int above = 0;
  for (Extended x : arguments()) {
    const Extended size = std::fabs(x);
    const Extended expected = size > 1 ? elementary::HALF_PI - atanl(1 / size) : atanl(size);
    EXPECT_TRUE(sameBits(elementary::arctangent(x), x < 0 ? -expected : expected)) << static_cast<double>(x);
    above += size > 1;
  }
  EXPECT_GT(above, 1000) << "both branches are taken";
}

TEST(Elementary, ModulusAsTheLibrarysRootOfTheSquares) {
  const std::vector<Extended> values = arguments();
  for (std::size_t i = 0; i + 1 < values.size(); i += 2) {
    const Complex z{values[i], values[i + 1]};
    EXPECT_TRUE(sameBits(elementary::modulus(z), sqrtl(z.re * z.re + z.im * z.im)))
        << static_cast<double>(z.re) << " " << static_cast<double>(z.im);
  }
  EXPECT_TRUE(sameBits(elementary::modulus({3, -4}), 5));
  EXPECT_TRUE(sameBits(elementary::modulus({0, -0.0L}), 0));
}

TEST(Elementary, ImaginaryRootAsTheLibrarys) {
  for (Extended y : arguments()) {
    const Extended root = sqrtl(std::fabs(y) / 2);
    const Complex value = elementary::imaginaryRoot(y);
    EXPECT_TRUE(sameBits(value.re, root)) << static_cast<double>(y);
    EXPECT_TRUE(sameBits(value.im, std::copysign(root, y))) << static_cast<double>(y);
  }
}

}  // namespace
