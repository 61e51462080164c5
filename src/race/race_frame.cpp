// One race frame in its fixed stage order.
#include "race/race_frame.h"

#include "race/drive_model.h"
#include "race/pedals.h"
#include "race/steering.h"
#include "race/track_sensing.h"

namespace race {

bool PlayFlyIn(RaceState& state, engine::Object& camera) {
  if (!(state.PrimiUpdates < state.LoopAvvio)) return false;
  // A pedal touched during the fly-in counts only once it is entered again afterwards.
  state.AccBtn = false;
  state.FreBtn = false;
  state.PrimiUpdates += 1.0f;
  camera.SetWorldPosition(state.Pos);
  camera.SetWorldRotation(state.Rot);
  camera.Translate({0.0f, (state.PrimiUpdates - state.LoopAvvio) / -110.0f + 3.0f,
                    (state.LoopAvvio - state.PrimiUpdates) / -20.0f - 5.0f});
  return true;
}

void RunRaceStages(RaceState& state, RaceContext& context) {
  engine::PhysicsWorld& physics = context.scene.Physics();
  const engine::Input& input = context.platform.GetInput();

  if (state.Squalificato) ShowDisqualification(state);
  SenseTrack(state, context);
  if (state.Fine) RunEndOfRace(state, context);
  ShowRunningTimes(state, context.settings);

  CastTopRay(state, physics);
  CastSideRays(state, physics);
  ReadPedals(state, input);

  ResetReverseDelay(state);
  UpdateSpeed(state, context.settings, context.Dt());
  SetEnginePitch(state);

  ComputeGuidance(state);
  ComputeSteering(state, input);
  const float turnAmount = LimitSteering(state);
  TurnCar(state, turnAmount, context.Dt());
  RecordPose(state);
  // After the race the camera stays where it was; the car still drives.
  if (!state.Fine) PlaceChaseCamera(state, context.camera, context.settings);

  ShowSpeed(state);
}

}  // namespace race
