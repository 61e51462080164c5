// The race scene's start: settings and race parameters from the store, bound objects and labels,
// the car built for its setup level and painted for the career stage, sounds and clocks.
#pragma once

#include <string_view>

#include "race/race_context.h"
#include "race/race_state.h"

namespace race {

// The shown object of that name, or null with one log line naming it.
engine::Object* BindObject(RaceContext& context, std::string_view name);
// The widget on the shown object of that name, or null with one log line naming it.
engine::Widget* BindWidget(RaceContext& context, std::string_view name);

// The steps of the scene start, in the order a race runs them.
void ReadSensitivity(RaceState& state, RaceContext& context);
void StartCheckpointClocks(RaceState& state);
void BindCar(RaceState& state, RaceContext& context);
void ReadRaceParameters(RaceState& state, RaceContext& context);
void ApplySetup(RaceState& state, RaceContext& context);
void ApplyPaint(RaceState& state, RaceContext& context);
void StartSounds(RaceState& state, RaceContext& context);
void BindPedalButtons(RaceState& state, RaceContext& context);
void BindTimeLabels(RaceState& state, RaceContext& context);
void BindResultLabels(RaceState& state, RaceContext& context);
void BindPedalPictures(RaceState& state, RaceContext& context);
// Keeps the screen on and starts the lap clock, which runs through the opening fly-in.
void StartLapClock(RaceState& state, RaceContext& context);

}  // namespace race
