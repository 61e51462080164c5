// The phone's motion sensor in the browser (`devicemotion`) as the game's tilt.
#pragma once

#include <SDL.h>

namespace engine {
class Input;
}

namespace engine::web {

// The browser's screen.orientation.angle is how far the screen's content is turned
// anticlockwise from the device's natural portrait, as the display rotation SDL reads on a phone.
SDL_DisplayOrientation OrientationOfScreenAngle(int angle);

// Listens to the window's devicemotion events for as long as it lives. The newest reading,
// gravity included, is turned into the screen's axes by the screen's orientation, as the native
// accelerometer is.
class DeviceMotion {
 public:
  DeviceMotion();
  ~DeviceMotion();
  DeviceMotion(const DeviceMotion&) = delete;
  DeviceMotion& operator=(const DeviceMotion&) = delete;

  // Hands a reading that came since the last call to the input; without one the input keeps
  // what it had (a desktop browser never sends any).
  void Apply(Input& input);
};

}  // namespace engine::web
