// The player's controls into the driver input record.
#include "race/pedals.h"

#include "engine/analog_grid.h"

namespace race {

int PedalCommand(bool throttle, bool brake) {
  if (throttle == brake) return 0;
  return throttle ? 1 : -1;
}

void ReadPlayerControls(DriverInput& input, const Pedals& pedals, const engine::Input& device,
                        const TiltHold& hold) {
  const bool throttleKey = device.KeyHeld(engine::Key::Up);
  const bool brakeKey = device.KeyHeld(engine::Key::Down);
  input.pedal =
      PedalCommand(throttleKey || pedals.fingerOnThrottle, brakeKey || pedals.fingerOnBrake);
  input.pedals = static_cast<std::uint8_t>(
      (throttleKey ? kThrottleKey : 0) | (brakeKey ? kBrakeKey : 0) |
      (pedals.fingerOnThrottle ? kThrottleFinger : 0) | (pedals.fingerOnBrake ? kBrakeFinger : 0));
  input.steering = device.Axis("Horizontal");
  // The phone's reading and its resting tilt are both thousandths of g: the difference is kept
  // on that grid, so the replay holds a short decimal for it too, not the float's rounding.
  const float tilt = engine::OnAnalogGrid(device.Acceleration().x - hold.resting);
  input.tilt = hold.inverted ? -tilt : tilt;
}

void ForgetPedalTouches(Pedals& pedals) {
  pedals.fingerOnThrottle = false;
  pedals.fingerOnBrake = false;
}

}  // namespace race
