// textio/platform_x87.cpp — the x87 unit's control and status words, the same
// for every platform layer: the unit is real wherever the library runs.
#include "textio/platform.h"

namespace textio::platform {

std::uint16_t controlWord() {
  std::uint16_t word;
  asm volatile("fnstcw %0" : "=m"(word));
  // The documented fields only: reserved bit 6 reads as 1 whatever was loaded.
  return static_cast<std::uint16_t>(word & 0x1F3F);
}

void setControlWord(std::uint16_t word) { asm volatile("fldcw %0" : : "m"(word)); }

std::uint16_t statusWord() {
  std::uint16_t word;
  asm volatile("fnstsw %0" : "=m"(word));
  return word;
}

// The waiting form: an unmasked exception still pending is delivered first.
void clearFloatingPointExceptions() { asm volatile("fclex"); }

void resetFloatingPointUnit() { asm volatile("fninit"); }

}  // namespace textio::platform
