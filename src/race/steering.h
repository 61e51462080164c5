// Steering: sensor rays, track guidance, the steering value with its limits, skid, roll, turning
// and the chase camera.
#pragma once

#include "engine/object.h"
#include "engine/physics.h"
#include "race/driver_input.h"
#include "race/race_settings.h"
#include "race/race_state.h"

namespace race {

// The top ray: is there ground ahead of the car (topDistance)?
void CastTopRay(Sensors& sensors, const engine::Object& car, engine::PhysicsWorld& physics);
// The four side rays across the car, front-left, front-right, rear-left, rear-right: where the
// guide line lies (frontLeftDistance, frontRightDistance, rearLeftDistance, rearRightDistance).
void CastSideRays(Sensors& sensors, const engine::Object& car, engine::PhysicsWorld& physics);
// Delta, sideOffset and the guidance value guidanceSteer from the side distances.
void ComputeGuidance(Guidance& guidance, const Sensors& sensors);
// The driver's steering ("Horizontal" plus twice the tilt) blended with the guidance by the
// assistance weight guidanceWeight, which drops out while any side ray sees nothing.
void ComputeSteering(Guidance& guidance, const Sensors& sensors, const CarSetup& setup,
                     const DriverInput& input);
// Low-speed and grip limits, skid volume and chassis roll; returns the turn amount.
float LimitSteering(Guidance& guidance, const CarSetup& setup, const Drive& drive, Sounds& sounds,
                    engine::Object* chassis);
// Turns the car about its own vertical axis.
void TurnCar(engine::Object& car, const CarSetup& setup, float turnAmount, float dt);
// Records the car's pose for the camera.
void RecordPose(ChaseCamera& camera, const engine::Object& car);
// The camera swing follows the steering.
void SwingCamera(ChaseCamera& camera, const Guidance& guidance);
// Places the chase camera behind the car and rolls it against the mean device tilt.
void PlaceChaseCamera(ChaseCamera& camera, engine::Object& cameraObject, const Drive& drive,
                      const CarSetup& setup, const DriverInput& input,
                      const RaceSettings& settings);

}  // namespace race
