// The phone's motion sensor in the browser (`devicemotion`) as the game's tilt.
#pragma once

#include "engine/math.h"

namespace engine {
class Input;
}

namespace engine::web {

// Listens to the window's devicemotion events for as long as it lives. The newest reading,
// gravity included, is turned into the screen's axes by the screen's orientation, as the
// native accelerometer is.
class DeviceMotion {
 public:
  DeviceMotion();
  ~DeviceMotion();
  DeviceMotion(const DeviceMotion&) = delete;
  DeviceMotion& operator=(const DeviceMotion&) = delete;

  // Hands a reading that came since the last call to the input; without one the input keeps
  // what it had (a desktop browser never sends any).
  void Apply(Input& input);

  void Receive(Vec3 deviceMetresPerSecondSquared);

 private:
  Vec3 latest_{0.0f, 0.0f, 0.0f};
  bool fresh_ = false;
};

}  // namespace engine::web
