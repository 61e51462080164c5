// The driver's input of one frame: what the car is asked to do, whoever drives it.
#pragma once

namespace race {

// Filled once a frame before the car stages run: by the player controller from the keys, the
// pedals and the tilt, or by a demo lap or a test driver in its own way.
struct DriverInput {
  int pedal = 0;          // pedal command: 1 throttle, -1 brake, 0 coast
  float steering = 0.0f;  // the "Horizontal" axis, -1 to 1
  float tilt = 0.0f;      // the accelerometer's x, towards the screen's right, in g
};

}  // namespace race
