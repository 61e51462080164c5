// The car's effects stage.
#include "race/car_effects.h"

#include "race/impact_sparks.h"
#include "race/skid_marks.h"

namespace race {

void RunCarEffects(RaceState& state, RaceContext& context) {
  RunImpactSparks(state, context);
  RunSkidMarks(state, context);
}

}  // namespace race
