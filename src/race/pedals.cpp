// The pedal command from the arrow keys and the on-screen pedals.
#include "race/pedals.h"

namespace race {

int PedalCommand(bool throttle, bool brake) {
  if (throttle == brake) return 0;
  return throttle ? 1 : -1;
}

void ReadPedals(RaceState& state, const engine::Input& input) {
  const bool throttle = input.KeyHeld(engine::Key::Up) || state.AccBtn;
  const bool brake = input.KeyHeld(engine::Key::Down) || state.FreBtn;
  state.TouchPow = PedalCommand(throttle, brake);
}

}  // namespace race
