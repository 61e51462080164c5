// The player's controls: arrow keys, on-screen pedals and tilt into the driver input record.
#pragma once

#include "engine/input.h"
#include "race/driver_input.h"
#include "race/race_state.h"

namespace race {

// 1 throttle, -1 brake, 0 coast. Both pedals at once coast.
int PedalCommand(bool throttle, bool brake);
// The player's input of this frame: the pedal command from the held arrow keys and the pedal
// buttons (and which of them), the "Horizontal" axis and the accelerometer's x as the player
// holds the phone.
void ReadPlayerControls(DriverInput& input, const Pedals& pedals, const engine::Input& device,
                        const TiltHold& hold);
// A pedal touched during the opening counts only once it is entered again afterwards.
void ForgetPedalTouches(Pedals& pedals);

}  // namespace race
