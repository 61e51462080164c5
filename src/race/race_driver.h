// Who fills a car step's driver input: the player's controls (or a replay played back in their
// place), the intro's lap, or a tool's driver.
#pragma once

#include <functional>

namespace race {

struct RaceState;
struct RaceContext;

// Fills state.input for the car step about to run; the controller holds the one that drives.
using RaceDriver = std::function<void(RaceState& state, RaceContext& context)>;

// The player: the arrow keys, the on-screen pedals and the tilt; in a playback, the replay's next
// step in their place.
void DriveAsPlayer(RaceState& state, RaceContext& context);

}  // namespace race
