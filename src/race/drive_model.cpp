// The drive model: speed bands, brakes, reverse delay, coasting, engine sound and speedometer.
#include "race/drive_model.h"

#include <cmath>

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
constexpr float kTopRayMissed = 101.0f;

void HidePedalPictures(RaceState& state) {
  if (state.ImgAcc != nullptr) state.ImgAcc->SetShown(false);
  if (state.ImgFre != nullptr) state.ImgFre->SetShown(false);
}

void SetEngineVolume(RaceState& state, float volume) {
  if (state.Rumore != nullptr) state.Rumore->SetVolume(volume);
}

void Brake(RaceState& state, float dt) {
  if (state.ImgFreVis) HidePedalPictures(state);
  if (state.Velocita > 0.0f) {
    const float rate = state.Td == kTopRayMissed ? kBrakeRateNoGround : kBrakeRate;
    state.Velocita += state.BrakePow * rate * dt;
    return;
  }
  // At a standstill the brake first holds the car, then drives it backwards.
  if (!state.RetroDelay.IsRunning()) {
    state.RetroDelay.Start();
    return;
  }
  state.RetroTicks = state.RetroDelay.ElapsedTicks();
  if (state.RetroTicks < kReverseDelayTicks) {
    state.Velocita = 0.0f;
  } else if (state.Velocita > kReverseFloor) {
    state.Velocita += kReverseRate * dt;
  }
}

void Throttle(RaceState& state, const RaceSettings& settings, float dt) {
  if (state.ImgAccVis) HidePedalPictures(state);
  if (state.Td == kTopRayMissed) {
    // Without ground ahead the throttle only pulls the speed towards 22.
    state.Velocita +=
        (state.Velocita > kNoGroundSpeed ? kNoGroundTopRate : settings.noGroundCreep) * dt;
    SetEngineVolume(state, 0.7f);
    return;
  }
  // Accelerating through 22 to 35 re-arms the impact sound.
  if (state.Velocita >= 22.0f && state.Velocita < 35.0f) state.Scioked = false;
  state.Velocita += ThrottleRate(state.Velocita, state.cavalli) * dt;
  SetEngineVolume(state, 1.0f);
}

void Coast(RaceState& state, float dt) {
  state.Velocita += (state.Velocita > 0.0f ? -kCoastRate : kCoastRate) * dt;
  SetEngineVolume(state, 0.5f);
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
  // The float is widened first; nearbyint rounds halves to the even neighbour.
  const double kmh = std::nearbyint(static_cast<double>(velocita) * 3.6);
  return std::to_string(static_cast<long long>(kmh)) + " Km/h";
}

void ResetReverseDelay(RaceState& state) {
  if (state.Velocita > 1.0f && state.Velocita < 3.0f) state.RetroDelay.Reset();
}

void UpdateSpeed(RaceState& state, const RaceSettings& settings, float dt) {
  switch (state.TouchPow) {
    case -1:
      Brake(state, dt);
      break;
    case 1:
      Throttle(state, settings, dt);
      break;
    default:
      Coast(state, dt);
      break;
  }
  if (state.Car != nullptr) state.Car->Translate({0.0f, 0.0f, state.Velocita * dt});
}

void SetEnginePitch(RaceState& state) {
  if (state.Rumore != nullptr) state.Rumore->SetPitch(EnginePitch(state.Velocita));
}

void ShowSpeed(RaceState& state) {
  if (state.uiSpeed != nullptr) state.uiSpeed->SetText(SpeedText(state.Velocita));
}

}  // namespace race
