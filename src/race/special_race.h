// The offline race of HiddenTrackRace, composed from the shared stages.
#pragma once

#include "race/race_context.h"
#include "race/race_state.h"
#include "race/track_sensing.h"

namespace race {

// Pedal touches are forgotten during the opening frames; the race runs from the first frame.
void CountOpeningFrames(ChaseCamera& camera, Pedals& pedals, const RaceSettings& settings);
// Without a disqualification rule a fault box is one more obstacle.
CentreHit FaultBoxesAsObstacles(CentreHit met);
// Time, count through the checkpoints, best lap; while every lap is driven each finish frame
// judges the race again with the growing race time.
void CrossFinishLineOffline(RaceState& state, RaceContext& context);
// Judged against the limit: a won race advances the career; never an online submission.
void EndOfflineRace(RaceState& state, RaceContext& context);
// After the pause the scene returns to "Welcome".
void LeaveForWelcome(RaceState& state, RaceContext& context);

// Every stage of an offline race frame, in TrackRace's order without the disqualification: the
// result panel, the camera shake, the car's effects and the best lap's ghost as in TrackRace.
void RunOfflineRaceStages(RaceState& state, RaceContext& context);

}  // namespace race
