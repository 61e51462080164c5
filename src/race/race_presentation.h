// What the player sees of the race beyond its rules: pressed pedals and the result panel.
#pragma once

#include <string>

#include "common/ticks.h"
#include "engine/device.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/widget.h"
#include "race/race_context.h"

namespace race {

struct RaceState;
struct LapTiming;
struct Pedals;

// The result panel's objects and what the panel needs to know from the race's start.
struct Presentation {
  bool bound = false;
  engine::Object* resultPanel = nullptr;
  engine::Widget* resultTime = nullptr;
  engine::Widget* resultLaps = nullptr;
  engine::Widget* resultBestLap = nullptr;
  engine::Widget* resultNewBest = nullptr;
  engine::Widget* resultReason = nullptr;
  engine::Vec4 accTint{1.0f};
  engine::Vec4 freTint{1.0f};
  common::Ticks bestBeforeRace = 0;  // the track's stored best lap when the race began
  bool resultShown = false;
  bool impactHeard = false;   // the impact sound was armed off last frame (it played)
  float shakeLeft = 0.0f;     // seconds of camera shake still to come
  float shakeSeconds = 0.0f;  // how long the shake has run, for its wobble
};

// A short shake of the chase camera when the impact sound has just played (its flag rose this
// frame); none after the race, when the camera stands still. Moves the camera in its own space.
void ShakeCameraOnImpact(Presentation& p, bool impactHeard, bool raceOver, engine::Object& camera,
                         float dt);

// The phone buzzes briefly when the impact sound has just played and longer when the race ends
// (before its result panel shows). Reads the flags before ShakeCameraOnImpact moves them on.
constexpr int kImpactBuzzMs = 40;
constexpr int kFinishBuzzMs = 200;
void BuzzOnImpactAndFinish(const Presentation& p, const RaceState& state, engine::Device& device);

// A pedal in use lights up (its own tint brightened and coloured), whether by touch or key.
engine::Vec4 PressedTint(engine::Vec4 tint, bool pressed, bool accelerator);

// The laps driven of the laps to drive, as the panel shows them: "LAPS 2/2".
std::string LapsDrivenText(const LapTiming& timing);

// Every frame after the opening: binds the panel once, lights the pedals in use and, once the
// race is over, fills and shows the result panel (again after `resultShown` is cleared, as the
// hidden track does when it judges the race again).
void PresentRace(RaceState& state, RaceContext& context);

}  // namespace race
