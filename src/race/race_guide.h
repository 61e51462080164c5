// What helps the player read the race: the start count, the recovery hints, the over-limit
// banner, with the track map and the lap gaps of their own files.
#pragma once

#include "engine/math.h"
#include "engine/object.h"
#include "engine/widget.h"
#include "race/lap_gaps.h"
#include "race/race_context.h"
#include "race/start_count.h"
#include "race/track_map.h"

namespace race {

struct RaceState;

// Drawn only: no rule of the race reads it. Every object is optional (fixture scenes lack them).
struct RaceGuide {
  bool bound = false;
  engine::Object* startCountObject = nullptr;  // "StartCount"
  engine::Object* controlsOverlay = nullptr;   // "ControlsOverlay": a new career's first race
  engine::Widget* startCountText = nullptr;
  engine::Object* wrongWay = nullptr;  // "HintWrongWay"
  engine::Object* backAway = nullptr;  // "HintBackAway"
  engine::Widget* backAwayText = nullptr;
  engine::Object* overLimitBanner = nullptr;  // "OverLimitBanner", with RESTART and MENU
  engine::Object* resultButtons[2] = {};      // "ButtonRetry", "ButtonContinue"
  int stepsSinceFlyInBegan = 0;
  StartCount shownCount = StartCount::None;
  // What the player's car is doing, for the hints.
  bool reversingTowardsStart = false;
  bool pinnedAgainstWall = false;
  float pinnedSeconds = 0.0f;  // how long the car has stood against a wall with throttle held
  engine::Vec3 lastCarPosition{0.0f};
  bool fingerSeenOnPedal = false;  // the player drives by touch: touch wording
  bool overLimit = false;
  TrackMap map;
  LapGaps gaps;
};

// The hint to back away shows after this long against a wall.
inline constexpr float kPinnedHintSeconds = 2.0f;

// The count's text: "3", "2", "1", "GO", or "" for none.
const char* StartCountText(StartCount count);

// Every step of a controller with a fly-in, from its first: shows the count over the fly-in and
// GO after it; in the first race of a new career (stage 0, offline) the controls over the fly-in.
void ShowStartCount(RaceState& state, RaceContext& context);

// Every step after the fly-in, once the car's stages ran: the wrong-way warning, the hint to back
// away from a wall, the over-limit banner, the lap gaps, the map's dot, and the result panel's
// buttons (not in online races, whose end routes to the leaderboard by itself).
void GuideDriver(RaceState& state, RaceContext& context);

}  // namespace race
