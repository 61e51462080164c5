// The shared stages of a race frame, in their fixed order within each group.
#include "race/race_frame.h"

#include "race/car_body.h"
#include "race/drive_model.h"
#include "race/pedals.h"
#include "race/replay_tape.h"
#include "race/steering.h"

namespace race {

// Steps the opening camera flight and then the player's car, with each stage passing its results
// on through RaceState. RunPlayersCar casts the rays, fills and records the driver input, drives
// and steers from it, and places the chase camera after SteerCar has recorded the car's pose.
// SenseTrack comes before all this, since the move uses the centre ray's direction.
bool PlayFlyIn(ChaseCamera& camera, Pedals& pedals, engine::Object& cameraObject,
               const RaceSettings& settings) {
  // The flight is counted in calls, not seconds; a length of 0 skips it.
  if (!(camera.flyInFrames < settings.flyInLength)) return false;
  ForgetPedalTouches(pedals);
  camera.flyInFrames += 1.0f;
  // The pose is set afresh before the offset, so offsets do not add up from step to step.
  cameraObject.SetWorldPosition(camera.position);
  cameraObject.SetWorldRotation(camera.rotation);
  // At 110 steps before the end the offset is 4 up and 10.5 back; at the last step it is 3 up and
  // 5 back, whatever the length.
  cameraObject.Translate({0.0f, (camera.flyInFrames - settings.flyInLength) / -110.0f + 3.0f,
                          (settings.flyInLength - camera.flyInFrames) / -20.0f - 5.0f});
  return true;
}

CentreHit SenseTrack(RaceState& state, RaceContext& context) {
  if (state.parts.car == nullptr) return CentreHit::Nothing;
  return SenseAhead(state.sensors, *state.parts.car, context.scene.Physics(), context.settings);
}

void CastSensorRays(RaceState& state, RaceContext& context) {
  // Without a car the sensors keep their last readings, and UpdateSpeed still reads topDistance.
  if (state.parts.car == nullptr) return;
  engine::PhysicsWorld& physics = context.scene.Physics();
  CastTopRay(state.sensors, *state.parts.car, physics);
  CastSideRays(state.sensors, *state.parts.car, physics);
}

void DriveCar(RaceState& state, RaceContext& context, bool blockedAhead) {
  const int pedal = state.input.pedal;
  ResetReverseDelay(state.drive);
  HidePedalPicturesOnUse(state.pedals, pedal);
  // The speed is updated before the move, so this step's pedal already tells in this step's
  // distance.
  UpdateSpeed(state.drive, state.setup, state.sounds, pedal, state.sensors.topDistance,
              context.settings, context.Dt());
  if (state.parts.car != nullptr) {
    MoveCar(*state.parts.car, context.scene.Physics(), state.drive.speed, context.Dt(),
            blockedAhead, state.sensors.centreRayDirection);
  }
  SetEnginePitch(state.drive, state.sounds);
}

void SteerCar(RaceState& state, RaceContext& context) {
  ComputeGuidance(state.guidance, state.sensors);
  ComputeSteering(state.guidance, state.sensors, state.setup, state.input);
  const float turnAmount =
      LimitSteering(state.guidance, state.setup, state.drive, state.sounds, state.parts.chassis);
  // The pose is recorded after the push out of obstacles, so the camera follows the corrected
  // place.
  if (engine::Object* car = state.parts.car) {
    TurnCar(*car, state.setup, turnAmount, context.Dt());
    KeepOutOfObstacles(*car, context.scene.Physics());
    RecordPose(state.camera, *car);
  }
  SwingCamera(state.camera, state.guidance);
}

void FillDriverInput(RaceState& state, RaceContext& context) {
  // Both the pointer and the function may be empty; calling an empty std::function throws.
  if (context.driver != nullptr && *context.driver)
    (*context.driver)(state, context);
  else
    DriveAsPlayer(state, context);
}

void RunPlayersCar(RaceState& state, RaceContext& context, bool blockedAhead) {
  CastSensorRays(state, context);
  FillDriverInput(state, context);
  // Recorded between filling and driving, so the tape holds the input the car acts on.
  RecordInput(state, context);
  DriveCar(state, context, blockedAhead);
  SteerCar(state, context);
  if (!state.timing.ended) {
    PlaceChaseCamera(state.camera, context.camera, state.drive, state.setup, state.input,
                     context.settings);
  }
  ShowSpeed(state.drive, state.hud);
}

}  // namespace race
