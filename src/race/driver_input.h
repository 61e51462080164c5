// The driver's input of one car step: what the car is asked to do, whoever drives it.
#pragma once

#include <cstdint>

namespace race {

// Which pedal was pressed and how: the arrow keys or the fingers on the on-screen pedals.
enum PedalBits : std::uint8_t {
  kThrottleKey = 1,
  kBrakeKey = 2,
  kThrottleFinger = 4,
  kBrakeFinger = 8,
};

// Filled at each car step, before the car stages run, by whoever drives (the controller's
// RaceDriver): the player from the keys, the pedals and the tilt, a replay played back, the
// intro's lap or a tool's driver. The car stages, the pedal pictures and the replay only read it.
struct DriverInput {
  int pedal = 0;            // pedal command: 1 throttle, -1 brake, 0 coast
  float steering = 0.0f;    // the "Horizontal" axis, -1 to 1
  float tilt = 0.0f;        // the accelerometer's x, towards the screen's right, in g
  std::uint8_t pedals = 0;  // PedalBits: what made pedal (the replay keeps it)
};

}  // namespace race
