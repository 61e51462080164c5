// One race frame: the opening fly-in, then every race stage in its fixed order.
#pragma once

#include "race/race_context.h"
#include "race/race_state.h"

namespace race {

// The camera glides in from behind and above, relative to the last recorded pose (the world
// origin before the first race frame). True while it lasts: the frame ends there.
bool PlayFlyIn(RaceState& state, engine::Object& camera);

// Every stage after the opening: track sensing and timing, sensor rays, pedals, drive model,
// steering, chase camera and speedometer. Each stage sees what the earlier ones wrote.
void RunRaceStages(RaceState& state, RaceContext& context);

}  // namespace race
