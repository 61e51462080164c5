// Held keys, named input axes and the accelerometer, as the backends feed them each frame.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "engine/math.h"

namespace engine {

// Back is Escape on a keyboard and the back button of a phone.
enum class Key { Up, Down, Left, Right, Back, Count };
bool KeyFromName(std::string_view name, Key& out);  // "up", "down", "left", "right", "back"

class Input {
 public:
  bool KeyHeld(Key key) const { return held_[static_cast<int>(key)]; }
  // "Horizontal" in -1..1: the left/right keys ramp it smoothly (and back to 0 when released),
  // plus any value set directly (a gamepad stick, or a scripted "axis" event). Other names read 0.
  float Axis(std::string_view name) const;
  // The accelerometer in units of g (0 on a desktop without a sensor).
  Vec3 Acceleration() const { return acceleration_; }

  // Backends and scripted input.
  void SetKey(Key key, bool held) { held_[static_cast<int>(key)] = held; }
  void SetDirectAxis(std::string_view name, float value);
  void SetAcceleration(Vec3 acceleration) { acceleration_ = acceleration; }
  // The window lost focus or the app went to the background since the last TakeFocusLoss.
  void NoteFocusLoss() { focusLost_ = true; }
  bool TakeFocusLoss() { return std::exchange(focusLost_, false); }
  // Once per frame, before the scripts run: moves the key-driven axis towards its target.
  void StepAxes(float deltaSeconds);

  // Keyboard axis ramp in units per second, as players expect from a keyboard axis.
  static constexpr float kAxisSensitivity = 3.0f;  // towards a held direction
  static constexpr float kAxisGravity = 3.0f;      // back to 0 when released

 private:
  std::array<bool, static_cast<int>(Key::Count)> held_{};
  float keyHorizontal_ = 0.0f;
  float directHorizontal_ = 0.0f;
  Vec3 acceleration_{0.0f};
  bool focusLost_ = false;
};

}  // namespace engine
