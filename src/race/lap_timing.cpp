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

std::string BestLapKey(const std::string& finishName) {
  const std::size_t tag = finishName.size() >= 3 ? finishName.size() - 3 : 0;
  return common::keys::kBestLap + finishName.substr(tag);
}

Crossing TimeCrossing(LapTiming& timing, engine::Duration shortestLap) {
  timing.Cronom.Stop();
  timing.ActCron = timing.Cronom.Elapsed();
  Crossing crossing;
  crossing.timed = timing.ActCron > shortestLap;
  crossing.startsRace = crossing.timed && timing.NumLap == 0;
  if (crossing.startsRace) timing.CronomTot.Start();
  return crossing;
}

void CountLapThroughCheckpoints(LapTiming& timing, Crossing& crossing) {
  crossing.counted =
      crossing.timed && timing.check1pass == timing.NumLap && timing.check2pass == timing.NumLap;
  if (crossing.counted) ++timing.NumLap;
}

void CountLap(LapTiming& timing, Crossing& crossing) {
  crossing.counted = crossing.timed;
  if (crossing.counted) ++timing.NumLap;
}

Crossing TimeLap(RaceState& state, RaceContext& context, LapCounter count) {
  LapTiming& timing = state.timing;
  Crossing crossing = TimeCrossing(timing, context.settings.shortestLap);
  count(timing, crossing);
  ShowLapTimes(state.hud, timing, crossing);
  UpdateBestLap(timing, state.hud, context.platform.Prefs(), state.sensors.CollidiCon, crossing);
  return crossing;
}

void ShowLapTimes(Hud& hud, const LapTiming& timing, const Crossing& crossing) {
  if (!crossing.timed) return;
  ShowText(hud.TextLap, LapText(timing));
  ShowText(hud.TempoPrev, "Prev: " + common::trasformaTempo(timing.ActCron));
}

void UpdateBestLap(LapTiming& timing, Hud& hud, engine::PreferencesStore& prefs,
                   const std::string& finishName, const Crossing& crossing) {
  // The run-up from the start to the line is no lap: stored as the best, no lap could beat it.
  if (!crossing.IsLap()) return;
  const std::string key = BestLapKey(finishName);
  timing.BestLap = prefs.GetString(key);
  // A stored best that is no positive time counts as none, so this lap replaces it.
  if (std::optional<common::Ticks> stored =
          common::ReadStoredDuration(prefs, key, "race", "treated as no best lap")) {
    timing.BestLapLong = *stored;
  }
  timing.ActTimeLong = common::ToTicks(timing.ActCron);
  if (timing.ActTimeLong < timing.BestLapLong || timing.BestLapLong == 0) {
    timing.BestLapLong = timing.ActTimeLong;
    prefs.SetString(key, common::TicksText(timing.BestLapLong));
    prefs.Flush();
  }
  ShowText(hud.TempoBest, "Best: " + common::trasformaTempo(common::FromTicks(timing.BestLapLong)));
}

bool AllLapsDriven(const LapTiming& timing) {
  return timing.NumLap == WrappingAdd(timing.TotLap, 1);
}

void RestartLapClock(LapTiming& timing) {
  timing.Cronom.Restart();
}

bool JudgeRace(LapTiming& timing, Hud& hud) {
  timing.CronTotTS = timing.CronomTot.Elapsed();
  // A missing or unreadable limit is 0, so no race time beats it.
  const bool won = common::ToTicks(timing.CronTotTS) < timing.TimeLimit;
  ShowText(hud.TextResults, (won ? "WIN: " : "LOSE: ") + common::trasformaTempo(timing.CronTotTS));
  return won;
}

void RecordCareerResult(bool won, const CarSetup& setup, engine::PreferencesStore& prefs) {
  if (won) prefs.SetInt(common::keys::kCareerStage, WrappingAdd(setup.Game, 1));
  prefs.SetInt(common::keys::kLastRaceLost, won ? 0 : 1);
}

void ShowResult(LapTiming& timing, Hud& hud, bool won) {
  engine::Object* picture = won ? hud.ImgWin : hud.ImgLose;
  if (picture != nullptr) picture->SetShown(true);
  timing.SWfine.Start();
  timing.Fine = true;
}

double SecondsSinceEnd(LapTiming& timing) {
  timing.SWfineTS = timing.SWfine.Elapsed();
  return std::chrono::duration<double>(timing.SWfineTS).count();
}

void ShowRunningTimes(LapTiming& timing, Hud& hud, const RaceSettings& settings) {
  timing.ActCron = timing.Cronom.Elapsed();
  ShowTime(hud.TempoActual, settings.timePrefix, timing.ActCron, hud.TempoActualShownMs);
  timing.CronTotTS = timing.CronomTot.Elapsed();
  ShowTime(hud.TotTimeTxt, settings.timePrefix, timing.CronTotTS, hud.TotTimeShownMs);
}

}  // namespace race
