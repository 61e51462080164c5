// The intro's demo lap: its finish line, its end and its car.
#include "race/intro_drive.h"

#include <charconv>

#include "common/duration_text.h"
#include "common/store_keys.h"
#include "race/car_effects.h"
#include "race/drive_model.h"
#include "race/labels.h"
#include "race/lap_timing.h"
#include "race/race_frame.h"

namespace race {

namespace {

// Sets up and runs a one-lap race that drives itself. UseIntroRace fixes its terms; then, on each
// frame, AsDemoLap filters what the track sensing met, CrossIntroFinish handles the finish line
// and RunDemoCar moves the car. They work through the shared RaceState, whose `ended` flag, set by
// EndIntroLap, tells IntroLap to begin leaving the scene.
constexpr int kIntroSetupLevel = 2;
constexpr int kIntroLaps = 1;
constexpr common::Ticks kIntroTimeLimit = 99999;

}  // namespace

void UseIntroRace(RaceState& state) {
  state.timing.timeLimit = kIntroTimeLimit;
  state.setup.setupLevel = kIntroSetupLevel;
  state.timing.totalLaps = kIntroLaps;
}

CentreHit AsDemoLap(CentreHit met) {
  switch (met) {
    case CentreHit::Check1:
    case CentreHit::Check2:
      return CentreHit::Nothing;
    case CentreHit::FaultBox:
      return CentreHit::Obstacle;
    default:
      return met;
  }
}

void CrossIntroFinish(RaceState& state, RaceContext& context) {
  // CountLap needs no checkpoint passes, which suits a lap whose checkpoints AsDemoLap filters
  // out. With one lap to drive, the first timed crossing starts the race clock and makes
  // lapsDriven 1; the second makes it 2, which ends the lap.
  TimeLap(state, context, CountLap);
  if (AllLapsDriven(state.timing)) EndIntroLap(state, context);
  RestartLapClock(state.timing);
}

void EndIntroLap(RaceState& state, RaceContext& context) {
  LapTiming& timing = state.timing;
  timing.raceTime = timing.raceClock.Elapsed();
  ShowText(state.hud.resultsText, "YOUR DEVICE TIME: " + common::LapClockText(timing.raceTime));
  context.platform.Prefs().SetString(common::keys::kIntroDeviceTime,
                                     MillisecondsText(common::ToTicks(timing.raceTime)));
  if (state.hud.logoPicture != nullptr) state.hud.logoPicture->SetShown(true);
  timing.endClock.Start();
  timing.ended = true;
}

std::string MillisecondsText(common::Ticks ticks) {
  const double milliseconds = static_cast<double>(ticks) / 10000.0;
  char text[64];
  // The shortest text that reads back as the same number, never in exponent form.
  const auto [end, error] =
      std::to_chars(text, text + sizeof text, milliseconds, std::chars_format::fixed);
  // to_chars writes no terminating null, so the string is built from the range up to `end`.
  return error == std::errc() ? std::string(text, end) : std::string("0");
}

void DriveByGuidanceAlone(RaceState& state, RaceContext& /*context*/) {
  // Assigning a fresh DriverInput also resets the other fields, so nothing from an earlier frame
  // survives.
  state.input = DriverInput{.pedal = 1};
}

void RunDemoCar(RaceState& state, RaceContext& context, bool blockedAhead,
                const engine::Object* target) {
  CastSensorRays(state, context);
  FillDriverInput(state, context);
  DriveCar(state, context, blockedAhead);
  SteerCar(state, context);
  // Finished or not, the camera keeps the target in view; it never chases the car.
  if (target != nullptr) context.camera.LookAt(*target);
  ShowSpeed(state.drive, state.hud);
  RunCarEffects(state, context);
}

}  // namespace race
