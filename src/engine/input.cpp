// Held keys, axes and the accelerometer.
#include "engine/input.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Key events set the held flags, and StepAxes turns held left and right into a smoothed value that
// Axis adds to the directly set one. BeginFrame belongs before a frame's events: it carries out
// the releases Release held back in the frame before.
void Input::Press(Key key) {
  const auto at = static_cast<std::size_t>(key);
  held_[at] = true;
  pressedThisFrame_[at] = true;
  // Down, up, down within one frame must end held, so a new press drops the waiting release.
  releaseHeldBack_[at] = false;
}

void Input::Release(Key key) {
  const auto at = static_cast<std::size_t>(key);
  if (pressedThisFrame_[at])
    releaseHeldBack_[at] = true;
  else
    held_[at] = false;
}

void Input::ReleaseAll() {
  held_.fill(false);
  pressedThisFrame_.fill(false);
  releaseHeldBack_.fill(false);
}

void Input::BeginFrame() {
  for (std::size_t at = 0; at < held_.size(); ++at) {
    if (releaseHeldBack_[at]) held_[at] = false;
  }
  pressedThisFrame_.fill(false);
  releaseHeldBack_.fill(false);
}

float Input::Axis(std::string_view name) const {
  if (name != "Horizontal") return 0.0f;
  return std::clamp(keyHorizontal_ + directHorizontal_, -1.0f, 1.0f);
}

void Input::SetDirectAxis(std::string_view name, float value) {
  if (name == "Horizontal") directHorizontal_ = std::clamp(value, -1.0f, 1.0f);
}

void Input::StepAxes(float deltaSeconds) {
  // Both keys held cancel to 0, so the axis falls back as if neither were.
  const float target = (KeyHeld(Key::Right) ? 1.0f : 0.0f) - (KeyHeld(Key::Left) ? 1.0f : 0.0f);
  if (target != 0.0f) {
    // Pressing against the current direction snaps to 0 first, so a reversal feels immediate.
    if (keyHorizontal_ * target < 0.0f) keyHorizontal_ = 0.0f;
    keyHorizontal_ += target * kAxisSensitivity * deltaSeconds;
    keyHorizontal_ = std::clamp(keyHorizontal_, -1.0f, 1.0f);
  } else {
    // At 0.1 s the step is 0.3: 0.2 lands on 0 instead of overshooting to -0.1.
    const float step = kAxisGravity * deltaSeconds;
    keyHorizontal_ = std::abs(keyHorizontal_) <= step
                         ? 0.0f
                         : keyHorizontal_ - std::copysign(step, keyHorizontal_);
  }
}

}  // namespace engine
