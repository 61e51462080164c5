// The centre ray and the reactions to checkpoints, fault boxes and obstacles.
#include "race/track_sensing.h"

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
  sensors.RayCPos = car.TransformPoint(settings.centreRayOrigin);
  sensors.RayCRot = car.TransformDirection({0.0f, 0.0f, 1.0f});
  sensors.hitC = physics.Raycast(sensors.RayCPos, sensors.RayCRot, kCentreRayLength);
  if (!sensors.hitC) {
    sensors.Cd = kCentreRayMissed;
    return CentreHit::Nothing;
  }
  sensors.Cd = sensors.hitC->distance;
  sensors.CollidiCon = sensors.hitC->Name();
  if (!(sensors.Cd < settings.centreHitBelow)) return CentreHit::Nothing;
  return ClassifyTrackObject(sensors.CollidiCon);
}

CentreHit SenseAhead(Sensors& sensors, const engine::Object& car, engine::PhysicsWorld& physics,
                     const RaceSettings& settings) {
  const CentreHit met = CastCentreRay(sensors, car, physics, settings);
  if (met == CentreHit::Nothing && BodyTouchesAhead(car, physics)) return CentreHit::Obstacle;
  return met;
}

void MeetFaultBox(LapTiming& timing) {
  if (timing.NumLap == 0) timing.Squalificato = true;
}

void ShowDisqualification(LapTiming& timing, Hud& hud) {
  ShowText(hud.TextResults, "DISQUALIFIED!");
  timing.SWfine.Start();
  timing.Fine = true;
}

void PassCheckpoint(LapTiming& timing, int checkpoint) {
  engine::Stopwatch& debounce = checkpoint == 1 ? timing.swck1 : timing.swck2;
  int& count = checkpoint == 1 ? timing.check1pass : timing.check2pass;
  if (debounce.ElapsedMilliseconds() < kCheckpointDebounceMs) return;
  // Reversing back over a checkpoint, or meeting one before the first crossing, must not let its
  // count run ahead of the laps: no later lap could count and the race could never end.
  if (count >= timing.NumLap) return;
  debounce.Restart();
  ++count;
}

void HitObstacle(Drive& drive, Sounds& sounds) {
  // On every frame the obstacle stays close.
  drive.Velocita = -std::fabs(drive.Velocita) / 3.0f;
  if (sounds.BottoAS != nullptr && !sounds.BottoAS->IsPlaying() && !sounds.Scioked) {
    sounds.BottoAS->Play();
    sounds.Scioked = true;
  }
}

}  // namespace race
