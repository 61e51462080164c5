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
  if (sounds.Rumore != nullptr) sounds.Rumore->SetVolume(volume);
}

void Brake(Drive& drive, const CarSetup& setup, float Td, float dt) {
  if (drive.Velocita > 0.0f) {
    const float rate = Td == kTopRayMissed ? kBrakeRateNoGround : kBrakeRate;
    drive.Velocita += setup.BrakePow * rate * dt;
    return;
  }
  // At a standstill the brake first holds the car, then drives it backwards.
  if (!drive.RetroDelay.IsRunning()) {
    drive.RetroDelay.Start();
    return;
  }
  drive.RetroTicks = drive.RetroDelay.ElapsedTicks();
  if (drive.RetroTicks < kReverseDelayTicks) {
    drive.Velocita = 0.0f;
  } else if (drive.Velocita > kReverseFloor) {
    drive.Velocita += kReverseRate * dt;
  }
}

void Throttle(Drive& drive, const CarSetup& setup, Sounds& sounds, float Td,
              const RaceSettings& settings, float dt) {
  if (Td == kTopRayMissed) {
    // Without ground ahead the throttle only pulls the speed towards 22.
    drive.Velocita +=
        (drive.Velocita > kNoGroundSpeed ? kNoGroundTopRate : settings.noGroundCreep) * dt;
    SetEngineVolume(sounds, 0.7f);
    return;
  }
  // Accelerating through 22 to 35 re-arms the impact sound.
  if (drive.Velocita >= 22.0f && drive.Velocita < 35.0f) sounds.Scioked = false;
  drive.Velocita += ThrottleRate(drive.Velocita, setup.cavalli) * dt;
  SetEngineVolume(sounds, 1.0f);
}

void Coast(Drive& drive, Sounds& sounds, float dt) {
  drive.Velocita += (drive.Velocita > 0.0f ? -kCoastRate : kCoastRate) * dt;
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

float ThrottleRate(float velocita, float cavalli) {
  if (velocita < 22.0f) return 20.0f * cavalli;
  if (velocita < 35.0f) return 15.0f * cavalli;
  if (velocita < 55.0f) return 12.0f * cavalli;
  if (velocita < 80.0f) return 9.0f * cavalli;
  if (velocita < 120.0f) return 6.0f * cavalli;
  return 3.0f * cavalli;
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
  if (drive.Velocita > 1.0f && drive.Velocita < 3.0f) drive.RetroDelay.Reset();
}

void UpdateSpeed(Drive& drive, const CarSetup& setup, Sounds& sounds, int TouchPow, float Td,
                 const RaceSettings& settings, float dt) {
  switch (TouchPow) {
    case -1:
      Brake(drive, setup, Td, dt);
      break;
    case 1:
      Throttle(drive, setup, sounds, Td, settings, dt);
      break;
    default:
      Coast(drive, sounds, dt);
      break;
  }
}

void HidePedalPicturesOnUse(Pedals& pedals, int TouchPow) {
  const bool hide = (TouchPow == -1 && pedals.ImgFreVis) || (TouchPow == 1 && pedals.ImgAccVis);
  if (!hide) return;
  if (pedals.ImgAcc != nullptr) pedals.ImgAcc->SetShown(false);
  if (pedals.ImgFre != nullptr) pedals.ImgFre->SetShown(false);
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
  if (sounds.Rumore != nullptr) sounds.Rumore->SetPitch(EnginePitch(drive.Velocita));
}

void ShowSpeed(const Drive& drive, Hud& hud) {
  // The speed changes every frame, its whole km/h far less often: the text is made only then.
  const long long kmh = SpeedKmh(drive.Velocita);
  if (hud.uiSpeed == nullptr || hud.SpeedShownKmh == kmh) return;
  hud.SpeedShownKmh = kmh;
  hud.uiSpeed->SetText(KmhText(kmh));
}

}  // namespace race
