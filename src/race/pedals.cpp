// The player's controls into the driver input record.
#include "race/pedals.h"

namespace race {

int PedalCommand(bool throttle, bool brake) {
  if (throttle == brake) return 0;
  return throttle ? 1 : -1;
}

void ReadPlayerControls(DriverInput& input, const Pedals& pedals, const engine::Input& device) {
  const bool throttle = device.KeyHeld(engine::Key::Up) || pedals.AccBtn;
  const bool brake = device.KeyHeld(engine::Key::Down) || pedals.FreBtn;
  input.TouchPow = PedalCommand(throttle, brake);
  input.steering = device.Axis("Horizontal");
  input.DeviceTilt = device.Acceleration().x;
}

void ForgetPedalTouches(Pedals& pedals) {
  pedals.AccBtn = false;
  pedals.FreBtn = false;
}

}  // namespace race
