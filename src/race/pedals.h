// The pedal command: arrow keys and the on-screen pedals to throttle, brake or coast.
#pragma once

#include "engine/input.h"
#include "race/race_state.h"

namespace race {

// 1 throttle, -1 brake, 0 coast. Both pedals at once coast.
int PedalCommand(bool throttle, bool brake);
// Sets TouchPow from the held arrow keys and the pedal buttons.
void ReadPedals(RaceState& state, const engine::Input& input);

}  // namespace race
