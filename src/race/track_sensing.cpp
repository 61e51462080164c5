// Track sensing, lap timing, best laps, race end and the route out of the scene.
#include "race/track_sensing.h"

#include <chrono>
#include <cmath>
#include <string_view>

#include "common/duration_text.h"
#include "common/ticks.h"
#include "engine/log.h"
#include "race/labels.h"
#include "race/wrapping_add.h"

namespace race {

namespace {

using namespace std::chrono_literals;

constexpr float kCentreRayLength = 5.0f;
// A finish crossing this soon after the last one is the same crossing, not a lap.
constexpr engine::Duration kShortestLap = 2000ms;
// A checkpoint counts again only this many whole milliseconds after it last counted.
constexpr std::int64_t kCheckpointDebounceMs = 4001;

bool StartsWith(const std::string& name, std::string_view prefix) {
  return std::string_view(name).starts_with(prefix);
}

// The stored best lap of a track; a text that is not a Ticks number counts as no best lap.
std::optional<common::Ticks> StoredBestLap(const std::string& key, const std::string& text) {
  if (text.empty()) return std::nullopt;
  std::optional<common::Ticks> ticks = common::ParseTicks(text);
  if (!ticks) {
    engine::Log("Engine: stored best lap \"" + key + "\" is not a number (\"" + text +
                "\"); treated as no best lap");
  }
  return ticks;
}

}  // namespace

std::string BestLapKey(const std::string& finishName) {
  const std::size_t tag = finishName.size() >= 3 ? finishName.size() - 3 : 0;
  return "BestLap" + finishName.substr(tag);
}

void ShowDisqualification(RaceState& state) {
  ShowText(state.TextResults, "DISQUALIFIED!");
  state.SWfine.Start();
  state.Fine = true;
}

void SenseTrack(RaceState& state, RaceContext& context) {
  if (state.Car == nullptr) return;
  state.RayCPos = state.Car->TransformPoint(context.settings.centreRayOrigin);
  state.RayCRot = state.Car->TransformDirection({0.0f, 0.0f, 1.0f});
  state.hitC = context.scene.Physics().Raycast(state.RayCPos, state.RayCRot, kCentreRayLength);
  if (!state.hitC) {
    state.Cd = kCentreRayMissed;
    return;
  }
  state.Cd = state.hitC->distance;
  state.CollidiCon = state.hitC->Name();
  if (!(state.Cd < context.settings.centreHitBelow)) return;

  const std::string& name = state.CollidiCon;
  const bool faultBox = StartsWith(name, "FaultBox");
  if (faultBox && context.settings.faultBoxDisqualifies && state.NumLap == 0) {
    state.Squalificato = true;
  }
  if (StartsWith(name, "Traguardo")) CrossFinishLine(state, context);
  if (StartsWith(name, "Check1")) PassCheckpoint(state, 1);
  if (StartsWith(name, "Check2")) PassCheckpoint(state, 2);
  // Fault boxes are rules, not walls, where they can disqualify; any other name is in the way.
  const bool rule = StartsWith(name, "Check") || StartsWith(name, "Traguardo") ||
                    (faultBox && context.settings.faultBoxDisqualifies);
  if (!rule) HitObstacle(state);
}

void CrossFinishLine(RaceState& state, RaceContext& context) {
  state.Cronom.Stop();
  state.ActCron = state.Cronom.Elapsed();
  if (state.ActCron > kShortestLap) {
    if (state.NumLap == 0) state.CronomTot.Start();
    // The lap counts only when both checkpoints were passed once more than laps counted.
    if (state.check1pass == state.NumLap && state.check2pass == state.NumLap) ++state.NumLap;
    ShowText(state.TextLap, LapText(state));
    ShowText(state.TempoPrev, "Prev: " + common::trasformaTempo(state.ActCron));

    // Every timed lap competes for the track's best lap, counted or not.
    engine::PreferencesStore& prefs = context.platform.Prefs();
    const std::string key = BestLapKey(state.CollidiCon);
    state.BestLap = prefs.GetString(key);
    if (std::optional<common::Ticks> stored = StoredBestLap(key, state.BestLap)) {
      state.BestLapLong = *stored;
    }
    state.ActTimeLong = common::ToTicks(state.ActCron);
    if (state.ActTimeLong < state.BestLapLong || state.BestLapLong == 0) {
      state.BestLapLong = state.ActTimeLong;
      prefs.SetString(key, common::TicksText(state.BestLapLong));
      prefs.Flush();
    }
    ShowText(state.TempoBest,
             "Best: " + common::trasformaTempo(common::FromTicks(state.BestLapLong)));
  }
  if (state.NumLap == WrappingAdd(state.TotLap, 1) &&
      !(context.settings.raceEndsOnce && state.Fine)) {
    EndRace(state, context);
  }
  state.Cronom.Restart();
}

void PassCheckpoint(RaceState& state, int checkpoint) {
  engine::Stopwatch& debounce = checkpoint == 1 ? state.swck1 : state.swck2;
  if (debounce.ElapsedMilliseconds() < kCheckpointDebounceMs) return;
  debounce.Restart();
  ++(checkpoint == 1 ? state.check1pass : state.check2pass);
}

void HitObstacle(RaceState& state) {
  // The car bounces back at a third of its speed, on every frame the obstacle stays close.
  state.Velocita = -std::fabs(state.Velocita) / 3.0f;
  if (state.BottoAS != nullptr && !state.BottoAS->IsPlaying() && !state.Scioked) {
    state.BottoAS->Play();
    state.Scioked = true;
  }
}

void EndRace(RaceState& state, RaceContext& context) {
  state.CronTotTS = state.CronomTot.Elapsed();
  // A missing or unreadable limit is 0, so no race time beats it.
  const bool won = common::ToTicks(state.CronTotTS) < state.TimeLimit;
  ShowText(state.TextResults, (won ? "WIN: " : "LOSE: ") + common::trasformaTempo(state.CronTotTS));
  if (won && state.online.NetWar != 0) {
    if (context.submission != nullptr)
      context.submission->Start(context.platform, context.owner, state.online,
                                common::ToTicks(state.CronTotTS));
  } else if (won) {
    context.platform.Prefs().SetInt("Game", WrappingAdd(state.Game, 1));
  }
  engine::Object* picture = won ? state.ImgWin : state.ImgLose;
  if (picture != nullptr) picture->SetShown(true);
  state.SWfine.Start();
  state.Fine = true;
}

void RunEndOfRace(RaceState& state, RaceContext& context) {
  state.SWfineTS = state.SWfine.Elapsed();
  if (context.submission != nullptr) context.submission->ShowReply(state.online);
  const double seconds = std::chrono::duration<double>(state.SWfineTS).count();
  if (seconds > context.settings.welcomeAfterSeconds && state.online.NetWar == 0) {
    context.platform.RequestSceneLoad("Welcome");
  }
  if (seconds > context.settings.netWarsAfterSeconds && state.online.NetWar == 1) {
    context.platform.RequestSceneLoad("NetWars");
  }
}

void ShowRunningTimes(RaceState& state, const RaceSettings& settings) {
  state.ActCron = state.Cronom.Elapsed();
  ShowText(state.TempoActual, settings.timePrefix + common::trasformaTempo(state.ActCron));
  state.CronTotTS = state.CronomTot.Elapsed();
  ShowText(state.TotTimeTxt, settings.timePrefix + common::trasformaTempo(state.CronTotTS));
}

}  // namespace race
