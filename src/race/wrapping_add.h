// Sums with stored integers: they may hold any 32-bit value, so the sums wrap instead of
// overflowing.
#pragma once

#include <cstdint>

namespace race {

// a + b in 32-bit two's complement, wrapping around at the limits.
constexpr int WrappingAdd(int a, int b) {
  return static_cast<int>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

}  // namespace race
