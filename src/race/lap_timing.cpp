// Lap timing, best laps and the race's result.
#include "race/lap_timing.h"

#include <chrono>
#include <optional>

#include "common/duration_text.h"
#include "common/store_keys.h"
#include "common/stored_values.h"
#include "common/ticks.h"
#include "race/labels.h"
#include "race/wrapping_add.h"

namespace race {

// Turns frames on the finish line into timed crossings, counted laps, a stored best lap and a race
// result. TimeLap runs the chain: TimeCrossing reads the clock, the given LapCounter takes or
// refuses the crossing, then the labels and the best lap follow. It leaves the lap clock stopped,
// so the controller has to call RestartLapClock afterwards. LapTiming carries the clocks and
// counts from frame to frame.
std::string BestLapKey(const std::string& finishName) {
  // A name shorter than three characters is used whole, because the unsigned subtraction would
  // wrap around. "LineT04" has seven characters, so the tag starts at 4 and is "T04".
  const std::size_t tag = finishName.size() >= 3 ? finishName.size() - 3 : 0;
  return common::keys::kBestLap + finishName.substr(tag);
}

Crossing TimeCrossing(LapTiming& timing, engine::Duration shortestLap) {
  timing.lapClock.Stop();
  timing.lapTime = timing.lapClock.Elapsed();
  Crossing crossing;
  // A car can stay on the line for several frames. With the clock restarted on each of them, the
  // later ones measure only a frame's time and stay untimed.
  crossing.timed = timing.lapTime > shortestLap;
  crossing.startsRace = crossing.timed && timing.lapsDriven == 0;
  if (crossing.startsRace) timing.raceClock.Start();
  return crossing;
}

void CountLapThroughCheckpoints(LapTiming& timing, Crossing& crossing) {
  // At the first crossing all three counts are 0, so it counts and lapsDriven becomes 1. The next
  // one needs exactly one pass of each checkpoint; a missed or repeated pass is refused.
  crossing.counted = crossing.timed && timing.checkpoint1Passes == timing.lapsDriven &&
                     timing.checkpoint2Passes == timing.lapsDriven;
  if (crossing.counted) ++timing.lapsDriven;
}

void CountLap(LapTiming& timing, Crossing& crossing) {
  crossing.counted = crossing.timed;
  if (crossing.counted) ++timing.lapsDriven;
}

Crossing TimeLap(RaceState& state, RaceContext& context, LapCounter count) {
  LapTiming& timing = state.timing;
  Crossing crossing = TimeCrossing(timing, context.settings.shortestLap);
  // Counting comes before the display so that the lap label includes this crossing.
  count(timing, crossing);
  ShowLapTimes(state.hud, timing, crossing);
  UpdateBestLap(timing, state.hud, context.platform.Prefs(), state.sensors.centreHitName, crossing);
  return crossing;
}

void ShowLapTimes(Hud& hud, const LapTiming& timing, const Crossing& crossing) {
  if (!crossing.timed) return;
  ShowText(hud.lapText, LapText(timing));
  ShowText(hud.previousLapText, "Prev: " + common::LapClockText(timing.lapTime));
}

void UpdateBestLap(LapTiming& timing, Hud& hud, engine::PreferencesStore& prefs,
                   const std::string& finishName, const Crossing& crossing) {
  // The run-up from the start to the line is no lap: stored as the best, no lap could beat it.
  if (!crossing.IsLap()) return;
  const std::string key = BestLapKey(finishName);
  timing.bestLapText = prefs.GetString(key);
  // A stored best that is no positive time counts as none, so this lap replaces it.
  if (std::optional<common::Ticks> stored =
          common::ReadStoredDuration(prefs, key, "race", "treated as no best lap")) {
    timing.bestLapTicks = *stored;
  }
  timing.lapTicks = common::ToTicks(timing.lapTime);
  // Zero means no best yet. A lap of 295000000 ticks (29.5 s) replaces a best of 300000000, while
  // an equal time leaves the stored one alone.
  if (timing.lapTicks < timing.bestLapTicks || timing.bestLapTicks == 0) {
    timing.bestLapTicks = timing.lapTicks;
    prefs.SetString(key, common::TicksText(timing.bestLapTicks));
    prefs.Flush();
  }
  ShowText(hud.bestLapTimeText,
           "Best: " + common::LapClockText(common::FromTicks(timing.bestLapTicks)));
}

bool AllLapsDriven(const LapTiming& timing) {
  // The crossing that starts the race is counted too, so a three-lap race is over when lapsDriven
  // reaches 4.
  return timing.lapsDriven == WrappingAdd(timing.totalLaps, 1);
}

void RestartLapClock(LapTiming& timing) {
  timing.lapClock.Restart();
}

bool JudgeRace(LapTiming& timing, Hud& hud) {
  timing.raceTime = timing.raceClock.Elapsed();
  // A missing or unreadable limit is 0, so no race time beats it.
  const bool won = common::ToTicks(timing.raceTime) < timing.timeLimit;
  ShowText(hud.resultsText, (won ? "WIN: " : "LOSE: ") + common::LapClockText(timing.raceTime));
  return won;
}

void RecordCareerResult(bool won, const CarSetup& setup, engine::PreferencesStore& prefs) {
  // The new stage comes from `setup`, which stays unchanged here, so a repeated call writes the
  // same value.
  if (won) prefs.SetInt(common::keys::kCareerStage, WrappingAdd(setup.careerStage, 1));
  prefs.SetInt(common::keys::kLastRaceLost, won ? 0 : 1);
}

void ShowResult(LapTiming& timing, Hud& hud, bool won) {
  engine::Object* picture = won ? hud.winPicture : hud.losePicture;
  if (picture != nullptr) picture->SetShown(true);
  timing.endClock.Start();
  timing.ended = true;
}

double SecondsSinceEnd(LapTiming& timing) {
  timing.sinceEnd = timing.endClock.Elapsed();
  return std::chrono::duration<double>(timing.sinceEnd).count();
}

void ShowRunningTimes(LapTiming& timing, Hud& hud, const RaceSettings& settings) {
  // This overwrites the lapTime left by TimeCrossing; a finished lap's time lives on in lapTicks.
  timing.lapTime = timing.lapClock.Elapsed();
  ShowTime(hud.lapTimeText, settings.timePrefix, timing.lapTime, hud.lapTimeShownMs);
  timing.raceTime = timing.raceClock.Elapsed();
  ShowTime(hud.raceTimeText, settings.timePrefix, timing.raceTime, hud.raceTimeShownMs);
}

}  // namespace race
