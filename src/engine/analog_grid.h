// Analog readings (a phone's tilt, a stick's axis) kept to thousandths, as the game reads them.
#pragma once

#include <cmath>

#include "engine/math.h"

namespace engine {

// A thousandth of g of tilt, or of a stick's travel, is far finer than a hand holds a phone or a
// stick; on this grid each value a race's replay records is a short decimal ("0.137"), where a
// raw sensor's float takes nine digits.
inline constexpr float kAnalogSteps = 1000.0f;

// The nearest thousandth, as the float that reads back from its three decimals.
inline float OnAnalogGrid(float value) {
  return std::round(value * kAnalogSteps) / kAnalogSteps;
}

inline Vec3 OnAnalogGrid(Vec3 value) {
  return {OnAnalogGrid(value.x), OnAnalogGrid(value.y), OnAnalogGrid(value.z)};
}

}  // namespace engine
