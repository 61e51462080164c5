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

// One side ray from `origin` in the car's space along `along`, already in the world: a miss reads
// 100, a guide-line hit its distance, any other hit changes nothing.
void CastSideRay(const engine::Object& car, engine::PhysicsWorld& physics, engine::Vec3 origin,
                 engine::Vec3 along, std::optional<engine::RayHit>& hit, float& distance) {
  hit = physics.Raycast(car.TransformPoint(origin), along, kSideRayLength);
  if (!hit) {
    distance = kSideRayMissed;
  } else if (hit->object != nullptr &&
             std::string_view(hit->object->Name()).starts_with(kGuideLine)) {
    distance = hit->distance;
  }
}

}  // namespace

void CastTopRay(Sensors& sensors, const engine::Object& car, engine::PhysicsWorld& physics) {
  sensors.RayTPos = car.TransformPoint({0.0f, 1.0f, 6.0f});
  sensors.RayTRot = car.TransformDirection({0.0f, -1.0f, 0.0f});
  sensors.hitT = physics.Raycast(sensors.RayTPos, sensors.RayTRot, kTopRayLength);
  sensors.Td = sensors.hitT ? sensors.hitT->distance : kTopRayMissed;
}

void CastSideRays(Sensors& s, const engine::Object& car, engine::PhysicsWorld& physics) {
  // The front and rear rays of a side point the same way: each direction is turned once.
  const engine::Vec3 rightwards = car.TransformDirection({1.0f, 0.0f, 0.0f});
  const engine::Vec3 leftwards = car.TransformDirection({-1.0f, 0.0f, 0.0f});
  CastSideRay(car, physics, {-15.0f, 3.0f, 15.0f}, rightwards, s.hitFL, s.FLd);
  CastSideRay(car, physics, {15.0f, 3.0f, 15.0f}, leftwards, s.hitFR, s.FRd);
  CastSideRay(car, physics, {-15.0f, 3.0f, 0.0f}, rightwards, s.hitRL, s.RLd);
  CastSideRay(car, physics, {15.0f, 3.0f, 0.0f}, leftwards, s.hitRR, s.RRd);
}

void ComputeGuidance(Guidance& guidance, const Sensors& sensors) {
  guidance.Delta = sensors.FLd - sensors.RLd;    // heading error: the line moves sideways ahead
  guidance.AiSlide = sensors.RLd - sensors.RRd;  // twice the line's sideways offset at the car
  guidance.AiRot = std::min(0.2f * guidance.Delta + 0.05f * guidance.AiSlide, 1.0f);
}

void ComputeSteering(Guidance& g, const Sensors& sensors, const CarSetup& setup,
                     const DriverInput& input) {
  g.Inclina = input.steering + 2.0f * input.DeviceTilt;
  // The assistance drops out while any side ray sees nothing and builds up again by frames.
  if (sensors.FLd == kSideRayMissed || sensors.FRd == kSideRayMissed ||
      sensors.RLd == kSideRayMissed || sensors.RRd == kSideRayMissed) {
    g.AiPeso = 0.0f;
  } else if (g.AiPeso < setup.AiPesoVar) {
    g.AiPeso += 0.005f;
  }
  // Capped from above only: a hard left passes below -1.
  g.Inclina = std::min(g.AiRot * g.AiPeso + g.Inclina * (1.0f - g.AiPeso), 1.0f);
  g.InclinaAbs = std::fabs(g.Inclina);
}

float LimitSteering(Guidance& g, const CarSetup& setup, const Drive& drive, Sounds& sounds,
                    engine::Object* Telaio) {
  const float velocita = drive.Velocita;
  // A limited turn is mirrored when reversing.
  const bool right = g.Inclina > 0.0f;
  const float direction = (right && velocita >= 0.0f) || (!right && velocita < 0.0f) ? 1.0f : -1.0f;
  float lowSpeedLimit = 1.0f;
  if (velocita > -10.0f && velocita < 10.0f) lowSpeedLimit = std::fabs(0.1f * velocita);
  if (g.InclinaAbs > lowSpeedLimit) return direction * lowSpeedLimit;

  // A standstill gives an infinite grip limit: nothing slides.
  const float gripLimit = std::fabs(setup.Grip / velocita);
  float turnAmount = g.Inclina;
  float skidVolume = 0.0f;
  if (g.InclinaAbs > gripLimit) {
    skidVolume = 1.0f - gripLimit / g.InclinaAbs;
    turnAmount = direction * gripLimit;
  }
  if (sounds.Sgomma != nullptr) sounds.Sgomma->SetVolume(skidVolume);
  // The chassis carries exactly the roll of the last frame that got this far.
  if (Telaio != nullptr) Telaio->RotateZ(-g.PrevRoll);
  g.Roll = setup.RollioVar * g.Inclina;
  if (Telaio != nullptr) Telaio->RotateZ(g.Roll);
  g.PrevRoll = g.Roll;
  return turnAmount;
}

void TurnCar(engine::Object& car, const CarSetup& setup, float turnAmount, float dt) {
  car.RotateY(turnAmount * setup.TiltCorrector * dt);
}

void RecordPose(ChaseCamera& camera, const engine::Object& car) {
  camera.Pos = car.WorldPosition();
  camera.Rot = car.WorldRotation();
}

void SwingCamera(ChaseCamera& camera, const Guidance& guidance) {
  camera.Curve = (guidance.Inclina / 30.0f + camera.Curve) * 0.98f;
}

void PlaceChaseCamera(ChaseCamera& camera, engine::Object& cameraObject, const Drive& drive,
                      const CarSetup& setup, const DriverInput& input,
                      const RaceSettings& settings) {
  cameraObject.SetWorldPosition(camera.Pos);
  cameraObject.SetWorldRotation(camera.Rot);
  // Lower and further back as the speed grows, sideways by the swing.
  cameraObject.Translate(
      {camera.Curve, 3.0f + drive.Velocita / -90.0f, drive.Velocita / -50.0f - 5.0f});
  // This frame's tilt enters the mean from the next frame on.
  const int length = std::clamp(settings.Qta, 2, kMaxTiltHistory);
  camera.Med = 0.0f;
  for (int i = length - 1; i >= 1; --i) {
    camera.tUff[static_cast<std::size_t>(i)] = camera.tUff[static_cast<std::size_t>(i - 1)];
    camera.Med += camera.tUff[static_cast<std::size_t>(i)];
  }
  camera.tUff[0] = input.DeviceTilt;
  camera.Med = camera.Med / static_cast<float>(length - 1);
  cameraObject.RotateZ(camera.Med * -static_cast<float>(setup.SensCamera));
}

}  // namespace race
