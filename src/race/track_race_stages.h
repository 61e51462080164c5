// The race as the player's controller `TrackRace` runs it, composed from the shared stages: its
// reactions at the centre ray, its finish line, its end of race and its frame order.
#pragma once

#include "race/race_context.h"
#include "race/race_state.h"
#include "race/track_sensing.h"

namespace race {

// What a controller does on the finish line.
using FinishLineRule = void (*)(RaceState& state, RaceContext& context);

// A fault box before the first counted crossing disqualifies (and is no obstacle); the finish
// line runs the controller's rule; checkpoints count. True when the car hit an obstacle and
// rebounded.
bool ReactToTrack(CentreHit met, RaceState& state, RaceContext& context,
                  FinishLineRule crossFinish);
// Time, count, show, best lap; the race ends once, when every lap is driven.
void CrossFinishLine(RaceState& state, RaceContext& context);
// Judged against the limit: a won online race sends its time, a won career race advances.
void EndRace(RaceState& state, RaceContext& context);
// After the race: the server's reply (when a submission is plugged in) and, after the pause, the
// next scene.
void RunEndOfRace(RaceState& state, RaceContext& context);

// Every stage after the opening, in order: disqualification, centre ray and its reactions, end of
// race, running times, sensor rays, the player's controls, driving, steering, chase camera and
// speedometer. Each stage sees what the earlier ones wrote.
void RunRaceStages(RaceState& state, RaceContext& context);

}  // namespace race
