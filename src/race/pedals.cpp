// The player's controls into the driver input record.
#include "race/pedals.h"

namespace race {

int PedalCommand(bool throttle, bool brake) {
  if (throttle == brake) return 0;
  return throttle ? 1 : -1;
}

void ReadPlayerControls(DriverInput& input, const Pedals& pedals, const engine::Input& device,
                        const TiltHold& hold) {
  const bool throttle = device.KeyHeld(engine::Key::Up) || pedals.fingerOnThrottle;
  const bool brake = device.KeyHeld(engine::Key::Down) || pedals.fingerOnBrake;
  input.pedal = PedalCommand(throttle, brake);
  input.steering = device.Axis("Horizontal");
  const float tilt = device.Acceleration().x - hold.resting;
  input.tilt = hold.inverted ? -tilt : tilt;
}

void ForgetPedalTouches(Pedals& pedals) {
  pedals.fingerOnThrottle = false;
  pedals.fingerOnBrake = false;
}

}  // namespace race
