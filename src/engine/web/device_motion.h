// The phone's motion sensor in the browser (`devicemotion`) as the game's tilt.
#pragma once

#include <SDL.h>

#include <optional>

#include "engine/input_events.h"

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

  // A reading that came since the last call, as a tilt event; without one the input keeps what
  // it had (a desktop browser never sends any).
  std::optional<TiltEvent> TakeReading();
};

}  // namespace engine::web
