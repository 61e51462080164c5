// One race of a track scene driven by the reference driver, headless, through the real race
// controller; lap times and the result are read off the race's own heads-up texts.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/platform.h"
#include "reference_driver.h"

namespace refdriver {

struct RaceSetup {
  std::string scene;
  int setupLevel = 3;
  int laps = 1;
  std::int64_t timeLimitTicks = 0;  // 0: a limit no driver reaches
  int game = 1;                     // career stage stored for the race (paint, career advance)
  int netWar = 0;
  float dt = 1.0f / 60.0f;
  double maxSeconds = 0.0;  // 0: room for every lap at a crawl
  // Turns the car about its vertical axis before the race: a car set off askew, to see the
  // driver find its way back (into a wall and out of it, if need be).
  float startYawDegrees = 0.0f;
  // Told the driver's hands at every car step, with the frame it runs in (to record them).
  std::function<void(std::int64_t frame, const race::DriverInput&)> hands;
};

struct RaceResult {
  bool booted = false;
  std::string failure;  // why the scene did not boot (already on the log)
  std::string result;   // the race's result text: "WIN: ...", "LOSE: ...", "DISQUALIFIED!", or ""
  bool won = false;
  double raceSeconds = 0.0;        // from the result text
  std::vector<double> lapSeconds;  // every timed lap as shown by "Prev: ", the run-up first
  int framesDriven = 0;
  int framesSeeingLine = 0;  // the driver's own view of the guide line
  int recoveries = 0;        // times it backed out of a wall
};

// Called after every frame with the scene and the driver, for checks that watch the whole race.
using FrameWatcher = std::function<void(engine::Platform&, const ReferenceDriver&)>;

// Boots the scene with a fresh store seeded with the race parameters and drives until the result
// shows (or the time runs out).
RaceResult RunRace(const RaceSetup& setup, const DriverStyle& style,
                   const FrameWatcher& watch = {});

// "mm:ss.mmm" as the race shows durations, in seconds; negative when the text is not one.
double DurationSeconds(const std::string& text);

}  // namespace refdriver
