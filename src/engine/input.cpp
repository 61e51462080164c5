// Held keys, axes and the accelerometer.
#include "engine/input.h"

#include <algorithm>
#include <cmath>

namespace engine {

bool KeyFromName(std::string_view name, Key& out) {
  if (name == "up")
    out = Key::Up;
  else if (name == "down")
    out = Key::Down;
  else if (name == "left")
    out = Key::Left;
  else if (name == "right")
    out = Key::Right;
  else if (name == "back")
    out = Key::Back;
  else
    return false;
  return true;
}

float Input::Axis(std::string_view name) const {
  if (name != "Horizontal") return 0.0f;
  return std::clamp(keyHorizontal_ + directHorizontal_, -1.0f, 1.0f);
}

void Input::SetDirectAxis(std::string_view name, float value) {
  if (name == "Horizontal") directHorizontal_ = std::clamp(value, -1.0f, 1.0f);
}

void Input::StepAxes(float deltaSeconds) {
  const float target = (KeyHeld(Key::Right) ? 1.0f : 0.0f) - (KeyHeld(Key::Left) ? 1.0f : 0.0f);
  if (target != 0.0f) {
    // Pressing against the current direction snaps to 0 first, so a reversal feels immediate.
    if (keyHorizontal_ * target < 0.0f) keyHorizontal_ = 0.0f;
    keyHorizontal_ += target * kAxisSensitivity * deltaSeconds;
    keyHorizontal_ = std::clamp(keyHorizontal_, -1.0f, 1.0f);
  } else {
    const float step = kAxisGravity * deltaSeconds;
    keyHorizontal_ = std::abs(keyHorizontal_) <= step
                         ? 0.0f
                         : keyHorizontal_ - std::copysign(step, keyHorizontal_);
  }
}

}  // namespace engine
