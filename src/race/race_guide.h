// What helps the player read the race: the start count, the recovery hints, the over-limit
// banner, the lap's progress and the gap to the best lap at each checkpoint.
#pragma once

#include <string>

#include "common/ticks.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/widget.h"
#include "race/race_context.h"
#include "race/start_count.h"

namespace race {

struct RaceState;

// Where the track's picture lies in the world: the world point at its top-left pixel, pixels per
// world unit and its size in pixels. Zero pixels: the scene has no map.
struct MapFrame {
  float left = 0.0f;
  float top = 0.0f;
  float scale = 0.0f;
  int pixels = 0;
};

// The frame from the controller's parameters; any of them missing or not a number: no map.
void ReadMapFrame(MapFrame& frame, const std::string& left, const std::string& top,
                  const std::string& scale, const std::string& pixels);

// The gap to the best lap at a checkpoint or the line, for a few seconds: "+0.42" (slower, red)
// or "-0.31" (faster, green). The best lap's checkpoint times are known once a lap of this race
// was the best; before that only the line has a gap, to the stored best lap.
struct LapGaps {
  int checkpoint1Passes = 0;
  int checkpoint2Passes = 0;
  int lapsDriven = 0;
  common::Ticks bestLapBefore = 0;       // the best lap before this step's crossing
  common::Ticks lapSplits[2] = {0, 0};   // this lap's lap clock at each checkpoint
  common::Ticks bestSplits[2] = {0, 0};  // the best lap's, once a lap of this race was best
  float shownSeconds = 0.0f;             // how long the gap has been shown
};

// How long a gap stays.
inline constexpr float kGapSeconds = 3.0f;

// "+0.42" or "-0.31": a gap in ticks, as seconds with two decimals.
std::string GapText(common::Ticks gap);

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
  MapFrame map;
  engine::Widget* mapPicture = nullptr;  // "TrackMap"
  engine::Widget* mapDot = nullptr;      // "TrackMapDot"
  LapGaps gaps;
  engine::Object* gapObject = nullptr;  // "CheckpointGap"
  engine::Widget* gapText = nullptr;
};

// The hint to back away shows after this long against a wall.
inline constexpr float kPinnedHintSeconds = 2.0f;

// The count's text: "3", "2", "1", "GO", or "" for none.
const char* StartCountText(StartCount count);

// Every step of a controller with a fly-in, from its first: shows the count over the fly-in and
// GO after it; in the first race of a new career (stage 0, offline) the controls over the fly-in.
void ShowStartCount(RaceState& state, RaceContext& context);

// Every step after the fly-in, once the car's stages ran: the wrong-way warning, the hint to back
// away from a wall, the over-limit banner, and the result panel's buttons (not in online races,
// whose end routes to the leaderboard by itself).
void GuideDriver(RaceState& state, RaceContext& context);

}  // namespace race
