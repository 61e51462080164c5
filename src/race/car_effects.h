// What the car leaves on the track for the eye: sparks at an impact, tyre marks while it slides.
#pragma once

#include "race/race_context.h"

namespace race {

struct RaceState;

// Every frame after the car's stages, in every controller; drawn only, no rule reads it.
void RunCarEffects(RaceState& state, RaceContext& context);

}  // namespace race
