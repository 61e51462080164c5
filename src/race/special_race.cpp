// HiddenTrackRace's race: the shared stages with its own finish line, fault boxes and way out.
#include "race/special_race.h"

#include "common/scene_names.h"
#include "race/car_effects.h"
#include "race/lap_ghost.h"
#include "race/lap_timing.h"
#include "race/pedals.h"
#include "race/race_frame.h"
#include "race/race_guide.h"
#include "race/race_presentation.h"
#include "race/track_race_stages.h"

namespace race {

void CountOpeningFrames(ChaseCamera& camera, Pedals& pedals, const RaceSettings& settings) {
  // With openingFrames at 3, calls at counts 0, 1 and 2 forget the touches and add one; from then
  // on the count rests at 3 and touches are kept.
  if (!(camera.flyInFrames < static_cast<float>(settings.openingFrames))) return;
  ForgetPedalTouches(pedals);
  camera.flyInFrames += 1.0f;
}

CentreHit FaultBoxesAsObstacles(CentreHit met) {
  return met == CentreHit::FaultBox ? CentreHit::Obstacle : met;
}

void CrossFinishLineOffline(RaceState& state, RaceContext& context) {
  // The lap is counted before the test below, so the crossing that completes the last lap is
  // judged in this same call.
  TimeLap(state, context, CountLapThroughCheckpoints);
  if (AllLapsDriven(state.timing)) EndOfflineRace(state, context);
  // Last, so that timing the lap and judging the race come before the clock restarts.
  RestartLapClock(state.timing);
}

void EndOfflineRace(RaceState& state, RaceContext& context) {
  // Judged once: the career record, the finish sound and the result panel all take this one
  // verdict.
  const bool won = JudgeRace(state.timing, state.hud);
  // The stage read at the scene start: judged again, a win writes the same stage.
  RecordCareerResult(won, state.setup, context.platform.Prefs());
  SoundFinish(state.sounds.signals, won);
  ShowResult(state.timing, state.hud, won);
  state.presentation.resultShown = false;  // the panel shows this judgement's time
}

void LeaveForWelcome(RaceState& state, RaceContext& context) {
  if (SecondsSinceEnd(state.timing) > context.settings.welcomeAfterSeconds) {
    context.platform.RequestSceneLoad(common::scenes::kWelcome);
  }
}

void RunOfflineRaceStages(RaceState& state, RaceContext& context) {
  // Translated before ReactToTrack, which therefore gets no FaultBox from this race.
  const CentreHit met = FaultBoxesAsObstacles(SenseTrack(state, context));
  const bool blockedAhead = ReactToTrack(met, state, context, CrossFinishLineOffline);
  // No early return: the stages below still run on the frame that requests the scene change.
  if (state.timing.ended) LeaveForWelcome(state, context);
  ShowRunningTimes(state.timing, state.hud, context.settings);
  RunPlayersCar(state, context, blockedAhead);
  PresentRace(state, context);
  GuideDriver(state, context);
  RunCarEffects(state, context);
  RunLapGhost(state, context);
}

}  // namespace race
