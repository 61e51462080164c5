// Lap timing at the finish line, best laps, the race's end and the way out of the scene: small
// stages that each controller composes into its own finish-line and end-of-race rules.
#pragma once

#include <string>

#include "engine/platform.h"
#include "engine/preferences.h"
#include "race/race_context.h"
#include "race/race_settings.h"
#include "race/race_state.h"

namespace race {

// One frame on the finish line, as timed by TimeCrossing.
struct Crossing {
  bool timed = false;       // more than the shortest lap since the last finish frame
  bool startsRace = false;  // the first timed crossing: it starts the race clock and is no lap
  bool counted = false;     // the lap count took it (a lap that missed a checkpoint does not)
  // A lap was driven: only such a crossing competes for the best lap and becomes the ghost. A
  // timed crossing the count refused (a missed checkpoint, a car circling backwards over the
  // line) still shows as "Prev: ".
  bool IsLap() const { return timed && !startsRace && counted; }
};

// The preferences key of a track's best lap: "BestLap" and the last three characters of the
// finish object's name (its track tag).
std::string BestLapKey(const std::string& finishName);

// Stops the lap clock and reads it. A crossing more than `shortestLap` after the last finish
// frame is timed; the first timed one starts the race clock.
Crossing TimeCrossing(LapTiming& timing, engine::Duration shortestLap);
// A timed crossing counts when both checkpoints were counted as often as the laps so far.
void CountLapThroughCheckpoints(LapTiming& timing, Crossing& crossing);
// A timed crossing counts, checkpoints or not.
void CountLap(LapTiming& timing, Crossing& crossing);
// How a controller counts a timed crossing: sets `counted` when it takes it.
using LapCounter = void (*)(LapTiming& timing, Crossing& crossing);
// On the finish line: the crossing timed and counted by `count`, the lap count and the lap time
// shown, the best lap updated. The race's end and the lap clock's restart are the controller's.
Crossing TimeLap(RaceState& state, RaceContext& context, LapCounter count);
// A timed crossing shows the lap count and its time as "Prev: ".
void ShowLapTimes(Hud& hud, const LapTiming& timing, const Crossing& crossing);
// A lap competes for the track's stored best lap; a better one is written and flushed at once.
// The crossing that only starts the race clock, and one the lap count refused, never compete.
void UpdateBestLap(LapTiming& timing, Hud& hud, engine::PreferencesStore& prefs,
                   const std::string& finishName, const Crossing& crossing);
// Every lap to drive is counted: the crossing count is one more than the laps.
bool AllLapsDriven(const LapTiming& timing);
// The lap clock runs again from this finish frame.
void RestartLapClock(LapTiming& timing);

// Reads the race clock and shows "WIN: " or "LOSE: " and the race time; true when won.
bool JudgeRace(LapTiming& timing, Hud& hud);
// The end of a career race: a win advances the career by one stage, and either result is kept
// for the screen the race leads to.
void RecordCareerResult(bool won, const CarSetup& setup, engine::PreferencesStore& prefs);
// The result picture, the end clock, and the race is over.
void ShowResult(LapTiming& timing, Hud& hud, bool won);

// Reads the end clock; seconds since the race ended.
double SecondsSinceEnd(LapTiming& timing);
// The running lap time and race time labels.
void ShowRunningTimes(LapTiming& timing, Hud& hud, const RaceSettings& settings);

}  // namespace race
