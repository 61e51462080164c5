// The start count, the recovery hints and the over-limit banner, drawn from the race's records.
#include "race/race_guide.h"

#include <cmath>

#include "engine/input.h"
#include "race/labels.h"
#include "race/race_state.h"
#include "race/track_sensing.h"

namespace race {

namespace {

// A car that moved less than this in a step stands still (against a wall it rocks a little).
constexpr float kStandingStepUnits = 0.05f;
// Reversing faster than this counts; a car settling after a rebound does not.
constexpr float kReversingSpeed = -1.0f;
// How far beyond its reach the centre ray may meet a wall and the car still be against it.
constexpr float kAgainstWallMargin = 1.0f;

void Hide(engine::Object* object) {
  if (object != nullptr) object->SetShown(false);
}

void ShowIf(engine::Object* object, bool shown) {
  if (object != nullptr && object->ShownSelf() != shown) object->SetShown(shown);
}

void Bind(RaceGuide& guide, engine::Scene& scene) {
  guide.startCountObject = scene.FindIncludingHidden("StartCount");
  if (guide.startCountObject != nullptr) guide.startCountText = guide.startCountObject->GetWidget();
  guide.controlsOverlay = scene.FindIncludingHidden("ControlsOverlay");
  guide.wrongWay = scene.FindIncludingHidden("HintWrongWay");
  guide.backAway = scene.FindIncludingHidden("HintBackAway");
  if (guide.backAway != nullptr) guide.backAwayText = guide.backAway->GetWidget();
  guide.overLimitBanner = scene.FindIncludingHidden("OverLimitBanner");
  BindLapGaps(guide.gaps, scene);
  BindTrackMap(guide.map, scene);
  guide.resultButtons[0] = scene.FindIncludingHidden("ButtonRetry");
  guide.resultButtons[1] = scene.FindIncludingHidden("ButtonContinue");
  for (engine::Object* object : {guide.startCountObject, guide.controlsOverlay, guide.wrongWay,
                                 guide.backAway, guide.overLimitBanner}) {
    Hide(object);
  }
  guide.bound = true;
}

bool AgainstWall(const Sensors& sensors, const RaceSettings& settings) {
  return sensors.centreHit.has_value() &&
         ClassifyTrackObject(sensors.centreHitName) == CentreHit::Obstacle &&
         sensors.centreDistance < settings.centreHitBelow + kAgainstWallMargin;
}

void WatchCar(RaceGuide& guide, const RaceState& state, RaceContext& context) {
  const LapTiming& timing = state.timing;
  const bool racing = !timing.ended && !timing.disqualified;
  // Before the first crossing the line is ahead: a reversing car heads for the fault box.
  guide.reversingTowardsStart =
      racing && timing.lapsDriven == 0 && state.drive.speed < kReversingSpeed;

  if (state.pedals.fingerOnThrottle || state.pedals.fingerOnBrake) guide.fingerSeenOnPedal = true;
  const engine::Vec3 position =
      state.parts.car != nullptr ? state.parts.car->WorldPosition() : engine::Vec3{0.0f};
  const bool standing = std::abs(position.x - guide.lastCarPosition.x) < kStandingStepUnits &&
                        std::abs(position.z - guide.lastCarPosition.z) < kStandingStepUnits;
  guide.lastCarPosition = position;
  const bool pushing =
      racing && state.input.pedal == 1 && standing && AgainstWall(state.sensors, context.settings);
  guide.pinnedSeconds = pushing ? guide.pinnedSeconds + context.Dt() : 0.0f;
  guide.pinnedAgainstWall = guide.pinnedSeconds >= kPinnedHintSeconds;

  // Past the limit the race cannot be won any more; it still runs to its last lap.
  guide.overLimit = racing && timing.timeLimit > 0 && timing.raceClock.IsRunning() &&
                    timing.raceClock.ElapsedTicks() > timing.timeLimit;
}

}  // namespace

const char* StartCountText(StartCount count) {
  switch (count) {
    case StartCount::Three:
      return "3";
    case StartCount::Two:
      return "2";
    case StartCount::One:
      return "1";
    case StartCount::Go:
      return "GO";
    case StartCount::None:
      return "";
  }
  return "";
}

void ShowStartCount(RaceState& state, RaceContext& context) {
  RaceGuide& guide = state.guide;
  if (!guide.bound) Bind(guide, context.scene);
  const int flyInSteps = static_cast<int>(context.settings.flyInLength);
  const StartCount count = StartCountAt(guide.stepsSinceFlyInBegan, flyInSteps);
  // Counted no further than the count needs: a long race never runs the counter over.
  if (guide.stepsSinceFlyInBegan <= flyInSteps + kGoSteps) ++guide.stepsSinceFlyInBegan;
  const bool newCareer = state.setup.careerStage == 0 && state.online.onlineRace == 0;
  ShowIf(guide.controlsOverlay, newCareer && count != StartCount::None);
  // The car waits on the grid through the fly-in: the map shows it there from the first frame.
  PlaceMapDot(guide.map, state.parts.car);
  if (count == guide.shownCount) return;
  guide.shownCount = count;
  ShowIf(guide.startCountObject, count != StartCount::None);
  ShowText(guide.startCountText, StartCountText(count));
}

void GuideDriver(RaceState& state, RaceContext& context) {
  RaceGuide& guide = state.guide;
  if (!guide.bound) Bind(guide, context.scene);
  WatchCar(guide, state, context);
  ShowIf(guide.wrongWay, guide.reversingTowardsStart);
  ShowIf(guide.backAway, guide.pinnedAgainstWall);
  if (guide.pinnedAgainstWall) {
    ShowText(guide.backAwayText,
             guide.fingerSeenOnPedal ? "Hold BRAKE to back away" : "Hold DOWN to back away");
  }
  ShowIf(guide.overLimitBanner, guide.overLimit);
  ShowLapGaps(guide.gaps, state.timing, state.presentation.bestBeforeRace, context.Dt());
  PlaceMapDot(guide.map, state.parts.car);
  // An online race's end sends the score and moves on by itself: no buttons there.
  if (state.online.onlineRace != 0) {
    for (engine::Object* button : guide.resultButtons) Hide(button);
  }
}

}  // namespace race
