// Steering: sensor rays, guidance, limits, skid sound, roll, turning and the chase camera.
#include "race/steering.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace race {

namespace {

constexpr float kSideRayLength = 40.0f;
constexpr float kTopRayLength = 11.0f;
constexpr std::string_view kGuideLine = "Traiettoria";

// One side ray: a miss reads 100, a guide-line hit its distance, any other hit changes nothing.
void CastSideRay(engine::Object& car, engine::PhysicsWorld& physics, engine::Vec3 origin,
                 engine::Vec3 direction, engine::Vec3& worldOrigin, engine::Vec3& worldDirection,
                 std::optional<engine::RayHit>& hit, float& distance) {
  worldOrigin = car.TransformPoint(origin);
  worldDirection = car.TransformDirection(direction);
  hit = physics.Raycast(worldOrigin, worldDirection, kSideRayLength);
  if (!hit) {
    distance = kSideRayMissed;
  } else if (std::string_view(hit->Name()).starts_with(kGuideLine)) {
    distance = hit->distance;
  }
}

}  // namespace

void CastTopRay(RaceState& state, engine::PhysicsWorld& physics) {
  if (state.Car == nullptr) return;
  state.RayTPos = state.Car->TransformPoint({0.0f, 1.0f, 6.0f});
  state.RayTRot = state.Car->TransformDirection({0.0f, -1.0f, 0.0f});
  state.hitT = physics.Raycast(state.RayTPos, state.RayTRot, kTopRayLength);
  state.Td = state.hitT ? state.hitT->distance : kTopRayMissed;
}

void CastSideRays(RaceState& state, engine::PhysicsWorld& physics) {
  if (state.Car == nullptr) return;
  engine::Object& car = *state.Car;
  CastSideRay(car, physics, {-15.0f, 3.0f, 15.0f}, {1.0f, 0.0f, 0.0f}, state.Ray1Pos, state.Ray1Rot,
              state.hitFL, state.FLd);
  CastSideRay(car, physics, {15.0f, 3.0f, 15.0f}, {-1.0f, 0.0f, 0.0f}, state.Ray2Pos, state.Ray2Rot,
              state.hitFR, state.FRd);
  CastSideRay(car, physics, {-15.0f, 3.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, state.Ray3Pos, state.Ray3Rot,
              state.hitRL, state.RLd);
  CastSideRay(car, physics, {15.0f, 3.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, state.Ray4Pos, state.Ray4Rot,
              state.hitRR, state.RRd);
}

void ComputeGuidance(RaceState& state) {
  state.Delta = state.FLd - state.RLd;    // heading error: the line moves sideways ahead
  state.AiSlide = state.RLd - state.RRd;  // twice the line's sideways offset at the car
  state.AiRot = std::min(0.2f * state.Delta + 0.05f * state.AiSlide, 1.0f);
}

void ComputeSteering(RaceState& state, const engine::Input& input) {
  const engine::Vec3 acceleration = input.Acceleration();
  state.DeviceTilt = acceleration.x;
  state.Inclina = input.Axis("Horizontal") + 2.0f * acceleration.x;
  // The assistance drops out while any side ray sees nothing and builds up again by frames.
  if (state.FLd == kSideRayMissed || state.FRd == kSideRayMissed || state.RLd == kSideRayMissed ||
      state.RRd == kSideRayMissed) {
    state.AiPeso = 0.0f;
  } else if (state.AiPeso < state.AiPesoVar) {
    state.AiPeso += 0.005f;
  }
  // Capped from above only: a hard left passes below -1.
  state.Inclina =
      std::min(state.AiRot * state.AiPeso + state.Inclina * (1.0f - state.AiPeso), 1.0f);
  state.InclinaAbs = std::fabs(state.Inclina);
}

float LimitSteering(RaceState& state) {
  // A limited turn is mirrored when reversing.
  const bool right = state.Inclina > 0.0f;
  const float direction =
      (right && state.Velocita >= 0.0f) || (!right && state.Velocita < 0.0f) ? 1.0f : -1.0f;
  float lowSpeedLimit = 1.0f;
  if (state.Velocita > -10.0f && state.Velocita < 10.0f) {
    lowSpeedLimit = std::fabs(0.1f * state.Velocita);
  }
  if (state.InclinaAbs > lowSpeedLimit) return direction * lowSpeedLimit;

  // A standstill gives an infinite grip limit: nothing slides.
  const float gripLimit = std::fabs(state.Grip / state.Velocita);
  float turnAmount = state.Inclina;
  float skidVolume = 0.0f;
  if (state.InclinaAbs > gripLimit) {
    skidVolume = 1.0f - gripLimit / state.InclinaAbs;
    turnAmount = direction * gripLimit;
  }
  if (state.Sgomma != nullptr) state.Sgomma->SetVolume(skidVolume);
  // The chassis carries exactly the roll of the last frame that got this far.
  if (state.Telaio != nullptr) {
    state.Telaio->RotateZ(-state.PrevRoll);
    state.Roll = state.RollioVar * state.Inclina;
    state.Telaio->RotateZ(state.Roll);
  } else {
    state.Roll = state.RollioVar * state.Inclina;
  }
  state.PrevRoll = state.Roll;
  return turnAmount;
}

void TurnCar(RaceState& state, float turnAmount, float dt) {
  if (state.Car != nullptr) state.Car->RotateY(turnAmount * state.TiltCorrector * dt);
}

void RecordPose(RaceState& state) {
  if (state.Car != nullptr) {
    state.Pos = state.Car->WorldPosition();
    state.Rot = state.Car->WorldRotation();
  }
  state.Curve = (state.Inclina / 30.0f + state.Curve) * 0.98f;
}

void PlaceChaseCamera(RaceState& state, engine::Object& camera, const RaceSettings& settings) {
  camera.SetWorldPosition(state.Pos);
  camera.SetWorldRotation(state.Rot);
  // Lower and further back as the speed grows, sideways by the swing.
  camera.Translate({state.Curve, 3.0f + state.Velocita / -90.0f, state.Velocita / -50.0f - 5.0f});
  // This frame's tilt enters the mean from the next frame on.
  const int length = std::clamp(settings.Qta, 2, kMaxTiltHistory);
  state.Med = 0.0f;
  for (int i = length - 1; i >= 1; --i) {
    state.tUff[static_cast<std::size_t>(i)] = state.tUff[static_cast<std::size_t>(i - 1)];
    state.Med += state.tUff[static_cast<std::size_t>(i)];
  }
  state.tUff[0] = state.DeviceTilt;
  state.Med = state.Med / static_cast<float>(length - 1);
  const int rollFactor = settings.readsSensitivity ? state.SensCamera : settings.fixedCameraRoll;
  camera.RotateZ(state.Med * -static_cast<float>(rollFactor));
}

}  // namespace race
