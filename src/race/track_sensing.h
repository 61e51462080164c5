// Track sensing: the centre ray says what it met ahead of the car; the small reactions to
// checkpoints, fault boxes and obstacles that each controller composes in its own way.
#pragma once

#include <string>

#include "engine/object.h"
#include "engine/physics.h"
#include "race/race_settings.h"
#include "race/race_state.h"

namespace race {

inline constexpr float kCentreRayMissed = 102.0f;

// What the centre ray met close enough ahead to react to. A "Check" of neither kind, and
// anything beyond the controller's reach, is Nothing.
enum class CentreHit { Nothing, Finish, Check1, Check2, FaultBox, Obstacle };

// What a name stands for on the track, by how it begins.
CentreHit ClassifyTrackObject(const std::string& name);

// Casts the centre ray from the car; centreDistance and centreHitName record any hit, and what was
// met within the controller's reach is returned.
CentreHit CastCentreRay(Sensors& sensors, const engine::Object& car, engine::PhysicsWorld& physics,
                        const RaceSettings& settings);

// What the car meets ahead: what the centre ray found, or, when it found nothing, an obstacle
// that the car's body touches ahead.
CentreHit SenseAhead(Sensors& sensors, const engine::Object& car, engine::PhysicsWorld& physics,
                     const RaceSettings& settings);

// A fault box met before the first counted finish crossing disqualifies; later it does nothing.
void MeetFaultBox(LapTiming& timing);
// A disqualified car ends the race with "DISQUALIFIED!".
void ShowDisqualification(LapTiming& timing, Hud& hud);
// A checkpoint counts once its debounce has run 4001 ms, and at most once per lap: a pass that
// would take its count above the lap count does not count.
void PassCheckpoint(LapTiming& timing, int checkpoint);
// Where the impact is heard, -1 left to 1 right: the side of the car's nose nearer to what it
// met, the middle for a wall met head on.
float ImpactPan(const engine::Object& car, engine::PhysicsWorld& physics);
// The car bounces back at a third of its speed; the impact sound plays once until re-armed, from
// the side of the hit.
void HitObstacle(Drive& drive, Sounds& sounds, float pan);

}  // namespace race
