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

class Input {
 public:
  bool KeyHeld(Key key) const { return held_[static_cast<int>(key)]; }
  // "Horizontal" in -1..1: the left/right keys ramp it smoothly (and back to 0 when released),
  // plus any value set directly (a gamepad stick, or a scripted "axis" event). Other names read 0.
  float Axis(std::string_view name) const;
  // The accelerometer in units of g (0 on a desktop without a sensor).
  Vec3 Acceleration() const { return acceleration_; }

  // Key events, applied at the frame's start. A key pressed and released again before the frame's
  // scripts run is still held through that frame, so a short tap is seen once.
  void Press(Key key);
  void Release(Key key);
  void ReleaseAll();  // keys lifted while the window was away never report it
  // A new frame's input begins: the releases held back for the last frame's taps take effect.
  void BeginFrame();
  // Sets a key's state at once, outside the events (tests holding a key down).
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
  static constexpr int kKeys = static_cast<int>(Key::Count);
  std::array<bool, kKeys> held_{};
  std::array<bool, kKeys> pressedThisFrame_{};
  std::array<bool, kKeys> releaseHeldBack_{};
  float keyHorizontal_ = 0.0f;
  float directHorizontal_ = 0.0f;
  Vec3 acceleration_{0.0f};
  bool focusLost_ = false;
};

}  // namespace engine
