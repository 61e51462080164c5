// Steering: sensor rays, track guidance, tilt steering with its limits, skid, roll, chase camera.
#pragma once

#include "race/race_context.h"
#include "race/race_state.h"

namespace race {

// A side distance of 100 means that ray's last cast met nothing; 101 for the top ray.
inline constexpr float kSideRayMissed = 100.0f;
inline constexpr float kTopRayMissed = 101.0f;

// The top ray: is there ground ahead of the car (Td)?
void CastTopRay(RaceState& state, engine::PhysicsWorld& physics);
// The four side rays across the car, front-left, front-right, rear-left, rear-right: where the
// guide line lies (FLd, FRd, RLd, RRd).
void CastSideRays(RaceState& state, engine::PhysicsWorld& physics);
// Delta, AiSlide and the guidance value AiRot from the side distances.
void ComputeGuidance(RaceState& state);
// The player's steering from "Horizontal" and the accelerometer, blended with the guidance by the
// assistance weight AiPeso.
void ComputeSteering(RaceState& state, const engine::Input& input);
// Low-speed and grip limits, skid volume and chassis roll; returns the turn amount.
float LimitSteering(RaceState& state);
// Turns the car about its own vertical axis.
void TurnCar(RaceState& state, float turnAmount, float dt);
// Records the car's pose and lets the camera swing follow the steering.
void RecordPose(RaceState& state);
// Places the chase camera behind the car and rolls it against the mean device tilt.
void PlaceChaseCamera(RaceState& state, engine::Object& camera, const RaceSettings& settings);

}  // namespace race
