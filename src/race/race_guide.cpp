// The start count, the recovery hints and the over-limit banner, drawn from the race's records.
#include "race/race_guide.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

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
  guide.gapObject = scene.FindIncludingHidden("CheckpointGap");
  if (guide.gapObject != nullptr) guide.gapText = guide.gapObject->GetWidget();
  auto widget = [&](const char* name) {
    engine::Object* object = scene.FindIncludingHidden(name);
    return object != nullptr ? object->GetWidget() : nullptr;
  };
  guide.mapPicture = widget("TrackMap");
  guide.mapDot = widget("TrackMapDot");
  guide.resultButtons[0] = scene.FindIncludingHidden("ButtonRetry");
  guide.resultButtons[1] = scene.FindIncludingHidden("ButtonContinue");
  for (engine::Object* object :
       {guide.startCountObject, guide.wrongWay, guide.backAway, guide.overLimitBanner}) {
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

// The car's dot on the map: the map's top-left corner (both share an anchor) plus the car's
// pixel of the picture, scaled to the map's size.
void PlaceMapDot(const RaceGuide& guide, const engine::Object* car) {
  if (guide.mapPicture == nullptr || guide.mapDot == nullptr || car == nullptr) return;
  if (guide.map.pixels <= 0) return;
  const engine::Layout& map = guide.mapPicture->layout;
  const engine::Vec3 at = car->WorldPosition();
  const float toMap = map.size.x / static_cast<float>(guide.map.pixels);
  const engine::Vec2 pixel{(at.x - guide.map.left) * guide.map.scale,
                           (guide.map.top - at.z) * guide.map.scale};
  guide.mapDot->layout.offset = {map.offset.x - map.pivot.x * map.size.x + pixel.x * toMap,
                                 map.offset.y - map.pivot.y * map.size.y + pixel.y * toMap};
}

void ShowGap(RaceGuide& guide, common::Ticks gap) {
  guide.gaps.shownSeconds = 0.0f;
  ShowIf(guide.gapObject, true);
  if (guide.gapText == nullptr) return;
  guide.gapText->SetText(GapText(gap));
  guide.gapText->SetColor(gap >= 0 ? engine::Vec4{1.0f, 0.35f, 0.3f, 1.0f}
                                   : engine::Vec4{0.4f, 1.0f, 0.5f, 1.0f});
}

// A checkpoint or a driven lap counted this step shows its gap to the best lap.
void TrackGaps(RaceGuide& guide, const LapTiming& timing, common::Ticks storedBest, float dt) {
  LapGaps& g = guide.gaps;
  const common::Ticks lapNow = timing.lapClock.ElapsedTicks();
  const int passes[2] = {timing.checkpoint1Passes, timing.checkpoint2Passes};
  int* seen[2] = {&g.checkpoint1Passes, &g.checkpoint2Passes};
  for (int i = 0; i < 2; ++i) {
    if (passes[i] <= *seen[i]) continue;
    *seen[i] = passes[i];
    g.lapSplits[i] = lapNow;
    if (g.bestSplits[i] > 0) ShowGap(guide, lapNow - g.bestSplits[i]);
  }
  // The crossing that starts the race clock is counted too; only the laps after it have a time.
  if (timing.lapsDriven > g.lapsDriven) {
    // Until a lap of this race is timed against it, the best lap is the one stored before.
    const common::Ticks best = g.bestLapBefore > 0 ? g.bestLapBefore : storedBest;
    if (g.lapsDriven > 0 && best > 0) ShowGap(guide, timing.lapTicks - best);
    // This lap became the best: its checkpoint times are the ones to beat.
    if (g.lapsDriven > 0 && timing.bestLapTicks != g.bestLapBefore && timing.bestLapTicks > 0) {
      g.bestSplits[0] = g.lapSplits[0];
      g.bestSplits[1] = g.lapSplits[1];
    }
    g.lapsDriven = timing.lapsDriven;
  }
  g.bestLapBefore = timing.bestLapTicks;
  g.shownSeconds += dt;
  if (g.shownSeconds > kGapSeconds || timing.ended) ShowIf(guide.gapObject, false);
}

}  // namespace

void ReadMapFrame(MapFrame& frame, const std::string& left, const std::string& top,
                  const std::string& scale, const std::string& pixels) {
  frame = {};
  if (left.empty() || top.empty() || scale.empty() || pixels.empty()) return;
  char* end = nullptr;
  const float values[3] = {std::strtof(left.c_str(), &end), std::strtof(top.c_str(), &end),
                           std::strtof(scale.c_str(), &end)};
  const long size = std::strtol(pixels.c_str(), &end, 10);
  if (!(values[2] > 0.0f) || size <= 0 || size > 8192) return;
  frame = {values[0], values[1], values[2], static_cast<int>(size)};
}

std::string GapText(common::Ticks gap) {
  // Hundredths, rounded half away from zero.
  const long long hundredths = (std::llabs(gap) + 50'000) / 100'000;
  char text[32];
  std::snprintf(text, sizeof text, "%c%lld.%02lld", gap >= 0 ? '+' : '-', hundredths / 100,
                hundredths % 100);
  return text;
}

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
  TrackGaps(guide, state.timing, state.presentation.bestBeforeRace, context.Dt());
  PlaceMapDot(guide, state.parts.car);
  // An online race's end sends the score and moves on by itself: no buttons there.
  if (state.online.onlineRace != 0) {
    for (engine::Object* button : guide.resultButtons) Hide(button);
  }
}

}  // namespace race
