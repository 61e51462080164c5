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
  sensors.topRayOrigin = car.TransformPoint({0.0f, 1.0f, 6.0f});
  sensors.topRayDirection = car.TransformDirection({0.0f, -1.0f, 0.0f});
  sensors.topHit = physics.Raycast(sensors.topRayOrigin, sensors.topRayDirection, kTopRayLength);
  sensors.topDistance = sensors.topHit ? sensors.topHit->distance : kTopRayMissed;
}

void CastSideRays(Sensors& s, const engine::Object& car, engine::PhysicsWorld& physics) {
  // The front and rear rays of a side point the same way: each direction is turned once.
  const engine::Vec3 rightwards = car.TransformDirection({1.0f, 0.0f, 0.0f});
  const engine::Vec3 leftwards = car.TransformDirection({-1.0f, 0.0f, 0.0f});
  CastSideRay(car, physics, {-15.0f, 3.0f, 15.0f}, rightwards, s.frontLeftHit, s.frontLeftDistance);
  CastSideRay(car, physics, {15.0f, 3.0f, 15.0f}, leftwards, s.frontRightHit, s.frontRightDistance);
  CastSideRay(car, physics, {-15.0f, 3.0f, 0.0f}, rightwards, s.rearLeftHit, s.rearLeftDistance);
  CastSideRay(car, physics, {15.0f, 3.0f, 0.0f}, leftwards, s.rearRightHit, s.rearRightDistance);
}

void ComputeGuidance(Guidance& guidance, const Sensors& sensors) {
  guidance.headingError = sensors.frontLeftDistance -
                          sensors.rearLeftDistance;  // heading error: the line moves sideways ahead
  guidance.sideOffset = sensors.rearLeftDistance -
                        sensors.rearRightDistance;  // twice the line's sideways offset at the car
  guidance.guidanceSteer =
      std::min(0.2f * guidance.headingError + 0.05f * guidance.sideOffset, 1.0f);
}

void ComputeSteering(Guidance& g, const Sensors& sensors, const CarSetup& setup,
                     const DriverInput& input) {
  g.steer = input.steering + 2.0f * input.tilt;
  // The assistance drops out while any side ray sees nothing and builds up again by frames.
  if (sensors.frontLeftDistance == kSideRayMissed || sensors.frontRightDistance == kSideRayMissed ||
      sensors.rearLeftDistance == kSideRayMissed || sensors.rearRightDistance == kSideRayMissed) {
    g.guidanceWeight = 0.0f;
  } else if (g.guidanceWeight < setup.guidanceWeightCeiling) {
    g.guidanceWeight += 0.005f;
  }
  // Capped from above only: a hard left passes below -1.
  g.steer =
      std::min(g.guidanceSteer * g.guidanceWeight + g.steer * (1.0f - g.guidanceWeight), 1.0f);
  g.steerMagnitude = std::fabs(g.steer);
}

float LimitSteering(Guidance& g, const CarSetup& setup, const Drive& drive, Sounds& sounds,
                    engine::Object* chassis) {
  const float velocita = drive.speed;
  // A limited turn is mirrored when reversing.
  const bool right = g.steer > 0.0f;
  const float direction = (right && velocita >= 0.0f) || (!right && velocita < 0.0f) ? 1.0f : -1.0f;
  float lowSpeedLimit = 1.0f;
  if (velocita > -10.0f && velocita < 10.0f) lowSpeedLimit = std::fabs(0.1f * velocita);
  if (g.steerMagnitude > lowSpeedLimit) return direction * lowSpeedLimit;

  // A standstill gives an infinite grip limit: nothing slides.
  const float gripLimit = std::fabs(setup.grip / velocita);
  float turnAmount = g.steer;
  float skidVolume = 0.0f;
  if (g.steerMagnitude > gripLimit) {
    skidVolume = 1.0f - gripLimit / g.steerMagnitude;
    turnAmount = direction * gripLimit;
  }
  if (sounds.skid != nullptr) sounds.skid->SetVolume(skidVolume);
  // The chassis carries exactly the roll of the last frame that got this far.
  if (chassis != nullptr) chassis->RotateZ(-g.previousRoll);
  g.roll = setup.rollPerSteer * g.steer;
  if (chassis != nullptr) chassis->RotateZ(g.roll);
  g.previousRoll = g.roll;
  return turnAmount;
}

void TurnCar(engine::Object& car, const CarSetup& setup, float turnAmount, float dt) {
  car.RotateY(turnAmount * setup.turnRate * dt);
}

void RecordPose(ChaseCamera& camera, const engine::Object& car) {
  camera.position = car.WorldPosition();
  camera.rotation = car.WorldRotation();
}

void SwingCamera(ChaseCamera& camera, const Guidance& guidance) {
  camera.swing = (guidance.steer / 30.0f + camera.swing) * 0.98f;
}

void PlaceChaseCamera(ChaseCamera& camera, engine::Object& cameraObject, const Drive& drive,
                      const CarSetup& setup, const DriverInput& input,
                      const RaceSettings& settings) {
  cameraObject.SetWorldPosition(camera.position);
  cameraObject.SetWorldRotation(camera.rotation);
  // Lower and further back as the speed grows, sideways by the swing.
  cameraObject.Translate({camera.swing, 3.0f + drive.speed / -90.0f, drive.speed / -50.0f - 5.0f});
  // This frame's tilt enters the mean from the next frame on.
  const int length = std::clamp(settings.tiltHistoryLength, 2, kMaxTiltHistory);
  camera.tiltAverage = 0.0f;
  for (int i = length - 1; i >= 1; --i) {
    camera.tiltHistory[static_cast<std::size_t>(i)] =
        camera.tiltHistory[static_cast<std::size_t>(i - 1)];
    camera.tiltAverage += camera.tiltHistory[static_cast<std::size_t>(i)];
  }
  camera.tiltHistory[0] = input.tilt;
  camera.tiltAverage = camera.tiltAverage / static_cast<float>(length - 1);
  cameraObject.RotateZ(camera.tiltAverage * -static_cast<float>(setup.cameraRollGain));
}

}  // namespace race
