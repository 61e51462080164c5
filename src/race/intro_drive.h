// The intro's demo lap, composed from the race stages: a fixed car, one lap by guidance alone,
// the device time at its end.
#pragma once

#include <string>

#include "common/ticks.h"
#include "engine/object.h"
#include "race/race_context.h"
#include "race/race_state.h"
#include "race/track_sensing.h"

namespace race {

// The race the intro drives, fixed instead of read from the store: setup level 2, one lap, and
// a time limit that is only displayed.
void UseIntroRace(RaceState& state);
// Checkpoints do not gate the demo lap and mean nothing here; a fault box is an obstacle.
CentreHit AsDemoLap(CentreHit met);
// Every timed crossing is counted; once the lap is driven, its end is shown again on every
// finish frame.
void CrossIntroFinish(RaceState& state, RaceContext& context);
// The lap's time as "YOUR DEVICE TIME: ", stored under "TimeAccelIniz" in milliseconds, the logo
// shown, the end clock started.
void EndIntroLap(RaceState& state, RaceContext& context);
// Milliseconds of a Ticks count in general text form, fraction included ("5123.4567", "9000").
std::string MillisecondsText(common::Ticks ticks);
// The intro's driver (a RaceDriver): always full throttle, no steering and no tilt of its own.
void DriveByGuidanceAlone(RaceState& state, RaceContext& context);
// After the track stages: sensor rays, the driver's input (the controller's driver), driving,
// steering, the camera turned towards `target`, the speedometer, the car's sparks and tyre marks.
void RunDemoCar(RaceState& state, RaceContext& context, bool blockedAhead,
                const engine::Object* target);

}  // namespace race
