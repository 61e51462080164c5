// The drive model: speed bands, brakes, reverse delay, coasting, engine sound and speedometer.
#include "race/drive_model.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "race/car_body.h"

namespace race {

namespace {

constexpr float kBrakeRate = -60.0f;
constexpr float kBrakeRateNoGround = -30.0f;
constexpr common::Ticks kReverseDelayTicks = 5'000'000;  // half a second
constexpr float kReverseRate = -15.0f;
constexpr float kReverseFloor = -15.0f;
constexpr float kCoastRate = 15.0f;
constexpr float kNoGroundTopRate = -50.0f;
constexpr float kNoGroundSpeed = 22.0f;

void SetEngineVolume(Sounds& sounds, float volume) {
  if (sounds.engineHum != nullptr) sounds.engineHum->SetVolume(volume);
}

void Brake(Drive& drive, const CarSetup& setup, float topDistance, float dt) {
  if (drive.speed > 0.0f) {
    const float rate = topDistance == kTopRayMissed ? kBrakeRateNoGround : kBrakeRate;
    drive.speed += setup.brakePower * rate * dt;
    return;
  }
  // At a standstill the brake first holds the car, then drives it backwards.
  if (!drive.reverseDelay.IsRunning()) {
    drive.reverseDelay.Start();
    return;
  }
  drive.reverseDelayTicks = drive.reverseDelay.ElapsedTicks();
  if (drive.reverseDelayTicks < kReverseDelayTicks) {
    drive.speed = 0.0f;
  } else if (drive.speed > kReverseFloor) {
    drive.speed += kReverseRate * dt;
  }
}

void Throttle(Drive& drive, const CarSetup& setup, Sounds& sounds, float topDistance,
              const RaceSettings& settings, float dt) {
  if (topDistance == kTopRayMissed) {
    // Without ground ahead the throttle only pulls the speed towards 22.
    drive.speed += (drive.speed > kNoGroundSpeed ? kNoGroundTopRate : settings.noGroundCreep) * dt;
    SetEngineVolume(sounds, 0.7f);
    return;
  }
  // Accelerating through 22 to 35 re-arms the impact sound.
  if (drive.speed >= 22.0f && drive.speed < 35.0f) sounds.impactPlayed = false;
  drive.speed += ThrottleRate(drive.speed, setup.horsepower) * dt;
  SetEngineVolume(sounds, 1.0f);
}

void Coast(Drive& drive, Sounds& sounds, float dt) {
  drive.speed += (drive.speed > 0.0f ? -kCoastRate : kCoastRate) * dt;
  SetEngineVolume(sounds, 0.5f);
}

long long SpeedKmh(float velocita) {
  // The float is widened first; nearbyint rounds halves to the even neighbour.
  return static_cast<long long>(std::nearbyint(static_cast<double>(velocita) * 3.6));
}

std::string KmhText(long long kmh) {
  // Written into one buffer: the speedometer changes its text on most frames of a race.
  constexpr std::string_view kUnit = " Km/h";
  char text[32];
  char* end = std::to_chars(text, text + sizeof text - kUnit.size(), kmh).ptr;
  end = std::copy(kUnit.begin(), kUnit.end(), end);
  return std::string(text, end);
}

}  // namespace

float ThrottleRate(float velocita, float horsepower) {
  if (velocita < 22.0f) return 20.0f * horsepower;
  if (velocita < 35.0f) return 15.0f * horsepower;
  if (velocita < 55.0f) return 12.0f * horsepower;
  if (velocita < 80.0f) return 9.0f * horsepower;
  if (velocita < 120.0f) return 6.0f * horsepower;
  return 3.0f * horsepower;
}

float EnginePitch(float velocita) {
  if (velocita < 3.0f) return 0.5f;
  if (velocita < 22.0f) return velocita / 11.0f;
  if (velocita < 35.0f) return velocita / 18.0f;
  if (velocita < 55.0f) return velocita / 28.0f;
  if (velocita < 80.0f) return velocita / 40.0f;
  return velocita / 60.0f;
}

std::string SpeedText(float velocita) {
  return KmhText(SpeedKmh(velocita));
}

void ResetReverseDelay(Drive& drive) {
  if (drive.speed > 1.0f && drive.speed < 3.0f) drive.reverseDelay.Reset();
}

void UpdateSpeed(Drive& drive, const CarSetup& setup, Sounds& sounds, int pedal, float topDistance,
                 const RaceSettings& settings, float dt) {
  switch (pedal) {
    case -1:
      Brake(drive, setup, topDistance, dt);
      break;
    case 1:
      Throttle(drive, setup, sounds, topDistance, settings, dt);
      break;
    default:
      Coast(drive, sounds, dt);
      break;
  }
}

void HidePedalPicturesOnUse(Pedals& pedals, int pedal) {
  const bool hide =
      (pedal == -1 && pedals.brakeHintShown) || (pedal == 1 && pedals.throttleHintShown);
  if (!hide) return;
  if (pedals.throttleHint != nullptr) pedals.throttleHint->SetShown(false);
  if (pedals.brakeHint != nullptr) pedals.brakeHint->SetShown(false);
}

void MoveCar(engine::Object& car, engine::PhysicsWorld& physics, float velocita, float dt,
             bool blockedAhead, engine::Vec3 forward) {
  float step = velocita * dt;
  // The rebound and this frame's throttle nearly cancel at a wall: without this the car would
  // creep into it frame by frame.
  if (blockedAhead && step > 0.0f) step = 0.0f;
  car.Translate({0.0f, 0.0f, ClearTravel(car, physics, step, forward)});
}

void SetEnginePitch(const Drive& drive, Sounds& sounds) {
  if (sounds.engineHum != nullptr) sounds.engineHum->SetPitch(EnginePitch(drive.speed));
}

void ShowSpeed(const Drive& drive, Hud& hud) {
  // The speed changes every frame, its whole km/h far less often: the text is made only then.
  const long long kmh = SpeedKmh(drive.speed);
  if (hud.speedText == nullptr || hud.speedShownKmh == kmh) return;
  hud.speedShownKmh = kmh;
  hud.speedText->SetText(KmhText(kmh));
}

}  // namespace race
