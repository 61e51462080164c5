// The stages of a race frame that every controller shares, grouped as the controllers compose
// them: the opening fly-in, the car's sensor rays, driving and steering.
#pragma once

#include "race/race_context.h"
#include "race/race_state.h"
#include "race/track_sensing.h"

namespace race {

// The camera glides in from behind and above, relative to the last recorded pose (the world
// origin before the first race frame); pedal touches are forgotten. True while it lasts: the
// frame ends there.
bool PlayFlyIn(ChaseCamera& camera, Pedals& pedals, engine::Object& cameraObject,
               const RaceSettings& settings);

// What the centre ray (or the car's body) met ahead this frame.
CentreHit SenseTrack(RaceState& state, RaceContext& context);

// The top ray and the four side rays.
void CastSensorRays(RaceState& state, RaceContext& context);

// From the driver input record: the reverse delay, the speed, the pedal pictures, the engine
// sound and the car's move. A car whose centre ray met an obstacle this frame does not move
// forward. Follows SenseTrack in the frame: the move goes along the centre ray's direction.
void DriveCar(RaceState& state, RaceContext& context, bool blockedAhead);

// Guidance, the steering value, its limits, skid and roll, the turn; then the car's body is
// pushed out of any wall it overlaps and its pose is recorded for the camera.
void SteerCar(RaceState& state, RaceContext& context);

// The car step's driver input, from the controller's driver (the player's controls without one).
void FillDriverInput(RaceState& state, RaceContext& context);

// The car of a race, after the track stages: sensor rays, the driver's input (recorded for the
// replay), driving, steering, the chase camera while the race runs (after it the camera stays
// where it was; the car still drives) and the speedometer.
void RunPlayersCar(RaceState& state, RaceContext& context, bool blockedAhead);

}  // namespace race
