// Track sensing: the centre ray's finish line, checkpoints, fault boxes and obstacles; lap timing,
// best laps, race end and the route out of the scene.
#pragma once

#include <string>

#include "race/race_context.h"
#include "race/race_state.h"

namespace race {

inline constexpr float kCentreRayMissed = 102.0f;

// The preferences key of a track's best lap: "BestLap" and the last three characters of the
// finish object's name (its track tag).
std::string BestLapKey(const std::string& finishName);

// A disqualified car ends the race with "DISQUALIFIED!".
void ShowDisqualification(RaceState& state);
// Casts the centre ray and reacts to what it meets close enough ahead.
void SenseTrack(RaceState& state, RaceContext& context);
// After the race: the server's reply (when a submission is plugged in) and, after the pause, the
// next scene.
void RunEndOfRace(RaceState& state, RaceContext& context);
// The running lap time and race time labels.
void ShowRunningTimes(RaceState& state, const RaceSettings& settings);

// The single reactions, in the order SenseTrack tests them.
void CrossFinishLine(RaceState& state, RaceContext& context);
void PassCheckpoint(RaceState& state, int checkpoint);
void HitObstacle(RaceState& state);
void EndRace(RaceState& state, RaceContext& context);

}  // namespace race
