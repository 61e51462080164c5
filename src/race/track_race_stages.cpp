// The player's race: Engine's composition of the shared stages.
#include "race/track_race_stages.h"

#include "common/scene_names.h"
#include "common/ticks.h"
#include "race/car_effects.h"
#include "race/lap_ghost.h"
#include "race/lap_timing.h"
#include "race/race_frame.h"
#include "race/race_guide.h"
#include "race/race_presentation.h"

namespace race {

// Turns what the centre ray met into changes of the shared RaceState, then runs the rest of the
// frame on the result. RunRaceStages senses and passes the hit here; at the finish this calls
// CrossFinishLine, which calls EndRace when the laps are done. timing.ended ties the steps
// together: it keeps a race from being judged twice and lets RunEndOfRace leave the scene after
// its pause.
bool ReactToTrack(CentreHit met, RaceState& state, RaceContext& context,
                  FinishLineRule crossFinish) {
  switch (met) {
    case CentreHit::FaultBox:
      MeetFaultBox(state.timing);
      return false;
    case CentreHit::Finish:
      crossFinish(state, context);
      return false;
    case CentreHit::Check1:
      PassCheckpoint(state.timing, 1);
      return false;
    case CentreHit::Check2:
      PassCheckpoint(state.timing, 2);
      return false;
    case CentreHit::Obstacle:
      // A speed of 12 becomes -4, and -4 becomes about -1.33 if the obstacle is still met a frame
      // later. Without a car object the pan is 0, the middle.
      HitObstacle(
          state.drive, state.sounds,
          state.parts.car != nullptr ? ImpactPan(*state.parts.car, context.scene.Physics()) : 0.0f);
      return true;
    case CentreHit::Nothing:
      return false;
  }
  return false;
}

void CrossFinishLine(RaceState& state, RaceContext& context) {
  // Timing comes first because the test for the last lap reads the count it updates. Crossings
  // after the end are still timed, but not judged again.
  TimeLap(state, context, CountLapThroughCheckpoints);
  if (AllLapsDriven(state.timing) && !state.timing.ended) EndRace(state, context);
  RestartLapClock(state.timing);
}

void EndRace(RaceState& state, RaceContext& context) {
  const bool won = JudgeRace(state.timing, state.hud);
  SoundFinish(state.sounds.signals, won);
  // An online race leaves the career untouched, won or lost; a career race is recorded either way.
  if (won && state.online.onlineRace != 0) {
    if (context.submission != nullptr) {
      context.submission->Start(context.platform, context.owner, state.online,
                                common::ToTicks(state.timing.raceTime), state.replay.keptText);
    }
  } else if (state.online.onlineRace == 0) {
    RecordCareerResult(won, state.setup, context.platform.Prefs());
  }
  ShowResult(state.timing, state.hud, won);
}

void RunEndOfRace(RaceState& state, RaceContext& context) {
  const double seconds = SecondsSinceEnd(state.timing);
  // The comparison is strict: at exactly the pause length the scene still stays.
  if (seconds > context.settings.welcomeAfterSeconds && state.online.onlineRace == 0) {
    context.platform.RequestSceneLoad(common::scenes::kWelcome);
  }
  if (seconds > context.settings.netWarsAfterSeconds && state.online.onlineRace == 1) {
    context.platform.RequestSceneLoad(common::scenes::kOnlineTracks);
  }
}

void RunRaceStages(RaceState& state, RaceContext& context) {
  // A fault box is met further down, in ReactToTrack, so its disqualification takes effect here
  // one frame later.
  if (state.timing.disqualified) {
    // A disqualification ends a career race as a loss, told once as it happens.
    if (!state.timing.ended && state.online.onlineRace == 0) {
      // This must come before ShowDisqualification, which sets timing.ended; after it the loss
      // would not be recorded.
      RecordCareerResult(false, state.setup, context.platform.Prefs());
    }
    SoundFinish(state.sounds.signals, /*won=*/false);
    ShowDisqualification(state.timing, state.hud);
  }
  // A local of this frame: the car does not move forward into a wall it met.
  const bool blockedAhead =
      ReactToTrack(SenseTrack(state, context), state, context, CrossFinishLine);
  if (state.timing.ended) RunEndOfRace(state, context);
  ShowRunningTimes(state.timing, state.hud, context.settings);
  RunPlayersCar(state, context, blockedAhead);
  PresentRace(state, context);
  GuideDriver(state, context);
  RunCarEffects(state, context);
  RunLapGhost(state, context);
}

}  // namespace race
