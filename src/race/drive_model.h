// The drive model: pedal command to speed, the car moved along its heading, engine sound,
// speedometer.
#pragma once

#include <string>

#include "race/race_settings.h"
#include "race/race_state.h"

namespace race {

// Throttle acceleration with ground ahead, in units per second squared, for the speed band that
// `velocita` lies in (lower bound of each band included).
float ThrottleRate(float velocita, float cavalli);
// Engine pitch for a speed: rises within each band and drops at 22, 35, 55 and 80 like a gear
// change.
float EnginePitch(float velocita);
// The speedometer text: km/h rounded to the nearest whole number, halves to even.
std::string SpeedText(float velocita);

// A speed strictly between 1 and 3 re-arms the reverse delay.
void ResetReverseDelay(RaceState& state);
// Brake, throttle or coast by TouchPow, then moves the car by Velocita * dt along its heading.
void UpdateSpeed(RaceState& state, const RaceSettings& settings, float dt);
void SetEnginePitch(RaceState& state);
void ShowSpeed(RaceState& state);

}  // namespace race
