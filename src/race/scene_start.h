// The race scene's start: settings and race parameters from the store, bound objects and labels,
// the car built for its setup level and painted for the career stage, sounds and clocks.
#pragma once

#include <string_view>

#include "race/race_context.h"
#include "race/race_state.h"

namespace race {

// The shown object of that name, or null with one log line naming it and a binding problem.
engine::Object* BindObject(RaceContext& context, std::string_view name);
// The widget of that kind on the shown object of that name, or null (logged and reported).
engine::Widget* BindWidget(RaceContext& context, std::string_view name, engine::WidgetKind kind);

// The steps of the scene start, in the order a race runs them.
// "SliderCam" and "SliderTilt" from the store: the camera roll and the turning rate.
void ReadSensitivity(CarSetup& setup, RaceContext& context);
// A controller without sensitivity settings uses the fixed turning rate and camera roll.
void UseFixedSensitivity(CarSetup& setup, const RaceSettings& settings);
// "TiltInvert" and "TiltCentre" from the store: how the player holds the phone, read by every
// race the player steers, fixed sensitivity or not.
void ReadTiltHold(CarSetup& setup, RaceContext& context);
void StartCheckpointClocks(LapTiming& timing, Sounds& sounds);
void BindCar(RaceState& state, RaceContext& context);
// "Game", "TotLap", "TimeLimit" and "SetupLevel".
void ReadRaceParameters(RaceState& state, RaceContext& context);
// "NetWar": a career or an online race.
void ReadOnlineFlag(RaceOnline& online, RaceContext& context);
void ApplySetup(CarSetup& setup, CarParts& parts, RaceContext& context);
void ApplyPaint(const CarSetup& setup, const CarParts& parts, RaceContext& context);
void StartSounds(Sounds& sounds, const CarParts& parts, RaceContext& context);
void BindPedalButtons(Pedals& pedals, RaceContext& context);
void BindTimeLabels(Hud& hud, const LapTiming& timing, RaceContext& context);
// The result label, emptied, and the plain "BestLap" key; the checkpoint counts start at 0.
void BindResultLabels(LapTiming& timing, Hud& hud, RaceContext& context);
// The online save status label, emptied.
void BindSaveStatus(RaceOnline& online, RaceContext& context);
void BindPedalPictures(Pedals& pedals, RaceContext& context);
// The controller's own object is the chase camera: it needs a camera to draw from.
void CheckChaseCamera(RaceContext& context);
// Grouped as the controllers run them: the car set up, painted and sounding under its camera;
// the time and result labels bound.
void BuildCar(RaceState& state, RaceContext& context);
void BindHud(RaceState& state, RaceContext& context);
// Keeps the screen on and starts the lap clock, which runs through the opening fly-in.
void StartLapClock(LapTiming& timing, RaceContext& context);

}  // namespace race
