// Pressed pedals and the result panel, drawn from the race's own records.
#include "race/race_presentation.h"

#include <algorithm>
#include <cmath>

#include "common/duration_text.h"
#include "common/store_keys.h"
#include "engine/log.h"
#include "race/labels.h"
#include "race/race_state.h"
#include "race/track_tag.h"

namespace race {

namespace {

// Turns the race's records into feedback for the player: lit pedals, buzzes, the result panel and
// a camera shake. PresentRace finds the scene's objects on its first call and then draws from the
// current records. The buzz comes before the panel and the shake, because it needs resultShown and
// impactHeard as the previous step left them. Comparing the impact flag with its earlier value
// turns a flag that stays up into one event.
const engine::Vec4 kAcceleratorGlow{0.45f, 1.0f, 0.55f, 1.0f};
const engine::Vec4 kBrakeGlow{1.0f, 0.5f, 0.45f, 1.0f};
constexpr float kShakeSeconds = 0.35f;
constexpr float kShakeUnits = 0.12f;  // at the impact, fading to nothing

engine::Widget* LabelOf(engine::Scene& scene, const char* name) {
  engine::Object* object = scene.FindIncludingHidden(name);
  return object != nullptr ? object->GetWidget() : nullptr;
}

// The best lap stored for this track before the race.
common::Ticks StoredBestLap(engine::Scene& scene, engine::PreferencesStore& prefs) {
  // Without a tag there is no key to look under; 0 means no best lap here and in the new-best
  // test.
  const std::string tag = TrackTagOf(scene);
  if (tag.empty()) return 0;
  // Not a positive time: no best lap to beat (the lap timing says so in the log).
  const std::optional<common::Ticks> stored =
      common::ParseTicks(prefs.GetString(common::keys::kBestLap + tag));
  return stored && *stored > 0 ? *stored : 0;
}

void Bind(Presentation& p, const Pedals& pedals, RaceContext& context) {
  engine::Scene& scene = context.scene;
  p.resultPanel = scene.FindIncludingHidden("ResultPanel");
  p.resultTime = LabelOf(scene, "ResultTime");
  p.resultLaps = LabelOf(scene, "ResultLaps");
  p.resultBestLap = LabelOf(scene, "ResultBestLap");
  p.resultNewBest = LabelOf(scene, "ResultNewBest");
  p.resultReason = LabelOf(scene, "ResultReason");
  if (p.resultPanel != nullptr) p.resultPanel->SetShown(false);
  // The resting tints are taken before LightPedals first changes them; read later, a pressed
  // colour could be kept as the resting one.
  if (pedals.rightButton != nullptr) p.accTint = pedals.rightButton->Tint();
  if (pedals.leftButton != nullptr) p.freTint = pedals.leftButton->Tint();
  // Read once and kept, so the new-best test compares with the time stored before this race, not
  // one stored during it.
  p.bestBeforeRace = StoredBestLap(scene, context.platform.Prefs());
  p.bound = true;
}

void LightPedals(const Presentation& p, Pedals& pedals, const DriverInput& input) {
  // Reads which pedals are held, not the command: with throttle and brake together the command is
  // 0, yet both buttons light.
  const bool throttle = (input.pedals & (kThrottleKey | kThrottleFinger)) != 0;
  const bool brake = (input.pedals & (kBrakeKey | kBrakeFinger)) != 0;
  if (pedals.rightButton != nullptr) {
    pedals.rightButton->SetTint(PressedTint(p.accTint, throttle, true));
  }
  if (pedals.leftButton != nullptr) {
    pedals.leftButton->SetTint(PressedTint(p.freTint, brake, false));
  }
}

void ShowResultPanel(Presentation& p, const LapTiming& timing) {
  // Set before the panel check, so a scene without a panel also counts as shown; otherwise the
  // finish buzz would repeat every step.
  p.resultShown = true;
  if (p.resultPanel == nullptr) return;
  const std::string limit = common::LapClockText(common::FromTicks(timing.timeLimit));
  ShowText(p.resultTime, timing.disqualified ? "LIMIT " + limit
                                             : "RACE " + common::LapClockText(timing.raceTime) +
                                                   "   LIMIT " + limit);
  ShowText(p.resultLaps, LapsDrivenText(timing));
  ShowText(p.resultBestLap,
           timing.bestLapTicks != 0
               ? "BEST LAP " + common::LapClockText(common::FromTicks(timing.bestLapTicks))
               : "BEST LAP --:--.---");
  // With nothing stored, any timed lap is a new best; a lap equal to the stored one is not.
  const bool newBest =
      timing.bestLapTicks != 0 && (p.bestBeforeRace == 0 || timing.bestLapTicks < p.bestBeforeRace);
  ShowText(p.resultNewBest, newBest ? "NEW BEST LAP!" : "");
  // The only way to be disqualified: a fault box behind the start line, met before lap one.
  ShowText(p.resultReason,
           timing.disqualified ? "Wrong way at the start: drive forward over the line" : "");
  p.resultPanel->SetShown(true);
}

}  // namespace

engine::Vec4 PressedTint(engine::Vec4 tint, bool pressed, bool accelerator) {
  if (!pressed) return tint;
  const engine::Vec4 glow = accelerator ? kAcceleratorGlow : kBrakeGlow;
  return {glow.x, glow.y, glow.z, std::max(tint.w, 1.0f)};
}

// With 3 laps in total, lapsDriven 0 and 1 both give "LAPS 0/3", 3 gives "LAPS 2/3", and 4 or more
// gives "LAPS 3/3". The inner max keeps the upper bound from falling below 0, where std::clamp
// would be undefined.
std::string LapsDrivenText(const LapTiming& timing) {
  // The crossing that starts the race clock is counted too, so lapsDriven runs one ahead.
  const int driven = std::clamp(timing.lapsDriven - 1, 0, std::max(timing.totalLaps, 0));
  return "LAPS " + std::to_string(driven) + "/" + std::to_string(timing.totalLaps);
}

void ShakeCameraOnImpact(Presentation& p, bool impactHeard, bool raceOver, engine::Object& camera,
                         float dt) {
  // Only a newly raised flag starts the shake, and one that comes during a shake restarts it at
  // full strength. The comma keeps both assignments under the if.
  if (impactHeard && !p.impactHeard) p.shakeLeft = kShakeSeconds, p.shakeSeconds = 0.0f;
  // Kept before the early return, so the next impact is recognised even when nothing shakes.
  p.impactHeard = impactHeard;
  // Once the race is over RunPlayersCar no longer places the camera, so each further offset would
  // stay and add up.
  if (p.shakeLeft <= 0.0f || raceOver) return;
  p.shakeLeft = std::max(0.0f, p.shakeLeft - dt);
  p.shakeSeconds += dt;
  // The size falls in a straight line: with 0.175 of the 0.35 seconds left it is 0.06 units.
  const float size = kShakeUnits * p.shakeLeft / kShakeSeconds;
  const float t = p.shakeSeconds;
  // The two axes swing at different rates and phases, so the camera jitters instead of sliding
  // along one line.
  camera.Translate({size * std::sin(t * 71.0f), size * std::sin(t * 93.0f + 1.3f), 0.0f});
}

// Once the race has ended only the finish can buzz, so an impact on the final step gives the
// finish buzz alone.
void BuzzOnImpactAndFinish(const Presentation& p, const RaceState& state, engine::Device& device) {
  if (state.timing.ended) {
    if (!p.resultShown) device.Vibrate(kFinishBuzzMs);
  } else if (state.sounds.impactPlayed && !p.impactHeard) {
    device.Vibrate(kImpactBuzzMs);
  }
}

void PresentRace(RaceState& state, RaceContext& context) {
  Presentation& p = state.presentation;
  if (!p.bound) Bind(p, state.pedals, context);
  LightPedals(p, state.pedals, state.input);
  BuzzOnImpactAndFinish(p, state, context.platform.GetDevice());
  if (state.timing.ended && !p.resultShown) ShowResultPanel(p, state.timing);
  ShakeCameraOnImpact(p, state.sounds.impactPlayed, state.timing.ended, context.camera,
                      context.Dt());
}

}  // namespace race
