// The drive model: pedal command to speed, the car moved along its heading, engine sound,
// speedometer.
#pragma once

#include <string>

#include "race/race_settings.h"
#include "race/race_state.h"

namespace race {

// Throttle acceleration with ground ahead, in units per second squared, for the speed band that
// `velocita` lies in (lower bound of each band included).
float ThrottleRate(float velocita, float horsepower);
// Engine pitch for a speed: rises within each band and drops at 22, 35, 55 and 80 like a gear
// change.
float EnginePitch(float velocita);
// The speedometer text: km/h rounded to the nearest whole number, halves to even.
std::string SpeedText(float velocita);

// A speed strictly between 1 and 3 re-arms the reverse delay.
void ResetReverseDelay(Drive& drive);
// Brake, throttle or coast by the pedal command; `topDistance` is the top ray's distance (101: no
// ground ahead). Sets the engine volume; accelerating through 22 to 35 re-arms the impact sound.
void UpdateSpeed(Drive& drive, const CarSetup& setup, Sounds& sounds, int pedal, float topDistance,
                 const RaceSettings& settings, float dt);
// The first throttle or brake frame hides both pedal pictures for good.
void HidePedalPicturesOnUse(Pedals& pedals, int pedal);
// Moves the car by speed * dt along its heading, the only move of a race. A car that met an
// obstacle ahead this frame does not move forward into it, and no move carries the body across a
// wall. `forward`: the car's heading in the world, as the frame's centre ray found it.
void MoveCar(engine::Object& car, engine::PhysicsWorld& physics, float velocita, float dt,
             bool blockedAhead, engine::Vec3 forward);
void SetEnginePitch(const Drive& drive, Sounds& sounds);
void ShowSpeed(const Drive& drive, Hud& hud);

}  // namespace race
