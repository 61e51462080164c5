// The centre ray and the reactions to checkpoints, fault boxes and obstacles.
#include "race/track_sensing.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "race/car_body.h"
#include "race/labels.h"

namespace race {

namespace {

constexpr float kCentreRayLength = 5.0f;
// A checkpoint counts again only this many whole milliseconds after it last counted.
constexpr std::int64_t kCheckpointDebounceMs = 4001;

}  // namespace

CentreHit ClassifyTrackObject(const std::string& name) {
  const std::string_view n(name);
  if (n.starts_with("FaultBox")) return CentreHit::FaultBox;
  if (n.starts_with("Traguardo")) return CentreHit::Finish;
  if (n.starts_with("Check1")) return CentreHit::Check1;
  if (n.starts_with("Check2")) return CentreHit::Check2;
  if (n.starts_with("Check")) return CentreHit::Nothing;
  return CentreHit::Obstacle;
}

CentreHit CastCentreRay(Sensors& sensors, const engine::Object& car, engine::PhysicsWorld& physics,
                        const RaceSettings& settings) {
  sensors.centreRayOrigin = car.TransformPoint(settings.centreRayOrigin);
  sensors.centreRayDirection = car.TransformDirection({0.0f, 0.0f, 1.0f});
  sensors.centreHit =
      physics.Raycast(sensors.centreRayOrigin, sensors.centreRayDirection, kCentreRayLength);
  if (!sensors.centreHit) {
    sensors.centreDistance = kCentreRayMissed;
    return CentreHit::Nothing;
  }
  sensors.centreDistance = sensors.centreHit->distance;
  sensors.centreHitName = sensors.centreHit->Name();
  if (!(sensors.centreDistance < settings.centreHitBelow)) return CentreHit::Nothing;
  return ClassifyTrackObject(sensors.centreHitName);
}

CentreHit SenseAhead(Sensors& sensors, const engine::Object& car, engine::PhysicsWorld& physics,
                     const RaceSettings& settings) {
  const CentreHit met = CastCentreRay(sensors, car, physics, settings);
  if (met == CentreHit::Nothing && BodyTouchesAhead(car, physics)) return CentreHit::Obstacle;
  return met;
}

void MeetFaultBox(LapTiming& timing) {
  if (timing.lapsDriven == 0) timing.disqualified = true;
}

void ShowDisqualification(LapTiming& timing, Hud& hud) {
  ShowText(hud.resultsText, "DISQUALIFIED!");
  timing.endClock.Start();
  timing.ended = true;
}

void PassCheckpoint(LapTiming& timing, int checkpoint) {
  engine::Stopwatch& debounce =
      checkpoint == 1 ? timing.checkpoint1Debounce : timing.checkpoint2Debounce;
  int& count = checkpoint == 1 ? timing.checkpoint1Passes : timing.checkpoint2Passes;
  if (debounce.ElapsedMilliseconds() < kCheckpointDebounceMs) return;
  // Reversing back over a checkpoint, or meeting one before the first crossing, must not let its
  // count run ahead of the laps: no later lap could count and the race could never end.
  if (count >= timing.lapsDriven) return;
  debounce.Restart();
  ++count;
}

float ImpactPan(const engine::Object& car, engine::PhysicsWorld& physics) {
  // Two low rays from the car's middle past its front corners: the wall it met is on the side
  // whose ray meets something nearer. A wall met head on is heard in the middle.
  constexpr float kReach = 6.0f;
  const engine::Vec3 origin = car.TransformPoint({0.0f, 0.8f, 0.0f});
  auto reach = [&](float side) {
    const engine::Vec3 direction = car.TransformDirection(glm::normalize(engine::Vec3(side, 0, 1)));
    const std::optional<engine::RayHit> hit = physics.Raycast(origin, direction, kReach);
    return hit ? hit->distance : kReach;
  };
  return std::clamp((reach(-1.0f) - reach(1.0f)) * 2.0f / kReach, -1.0f, 1.0f);
}

void HitObstacle(Drive& drive, Sounds& sounds, float pan) {
  // On every frame the obstacle stays close.
  drive.speed = -std::fabs(drive.speed) / 3.0f;
  if (sounds.impact != nullptr && !sounds.impact->IsPlaying() && !sounds.impactPlayed) {
    sounds.impact->SetPan(pan);
    sounds.impact->Play();
    sounds.impactPlayed = true;
  }
}

}  // namespace race
