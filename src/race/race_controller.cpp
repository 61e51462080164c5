// The common base of the race controllers: context, records and the pedal buttons.
#include "race/race_controller.h"

#include "common/scene_names.h"
#include "race/scene_start.h"

namespace race {

// Gives the race controllers their shared plumbing: a context for the stages, the clock, paints
// and map frame of the records, and the pedal buttons' handlers. The handlers set and clear two
// finger flags in state_.pedals, which ReadPlayerControls merges with the arrow keys when the
// player drives. WirePedals binds before it registers, because registration reads the bound button
// pointers.
RaceContext RaceController::Context(ScoreSubmission* submission) {
  // The context points at driver_ itself, so a driver set later is seen through a context already
  // made.
  return RaceContext{GetPlatform(), CurrentScene(), *this, Self(),
                     settings_,     submission,     this,  &driver_};
}

void RaceController::PrepareRecords() {
  state_.UseClock(GetPlatform().GetClock());
  state_.parts.yellowColour = MaterialParam("ColYellow");
  state_.parts.yellowSkin = MaterialParam("SkinYellow");
  ReadMapFrame(state_.guide.map, Param("mapLeft"), Param("mapTop"), Param("mapScale"),
               Param("mapPixels"));
}

void RaceController::WirePedals(RaceContext& context) {
  BindPedalButtons(state_.pedals, context);
  AddRightButtonEvents();
  AddLeftButtonEvents();
}

void RaceController::GotoMenu() {
  GetPlatform().RequestSceneLoad(common::scenes::kMainMenu);
}

void RaceController::Continue() {
  if (!state_.timing.ended || state_.online.onlineRace != 0) return;
  GetPlatform().RequestSceneLoad(common::scenes::kWelcome);
}

void RaceController::AddRightButtonEvents() {
  // Without a button the finger flag stays false and the arrow keys still work the pedal.
  if (state_.pedals.rightButton == nullptr) return;
  // The handlers capture this, so the controller must outlive the button's calls to them.
  state_.pedals.rightButton->AddPointerEnter(
      [this](const engine::PointerEvent& e) { OnRightButtonEnter(e); });
  state_.pedals.rightButton->AddPointerExit(
      [this](const engine::PointerEvent& e) { OnRightButtonExit(e); });
}

void RaceController::AddLeftButtonEvents() {
  if (state_.pedals.leftButton == nullptr) return;
  state_.pedals.leftButton->AddPointerEnter(
      [this](const engine::PointerEvent& e) { OnLeftButtonEnter(e); });
  state_.pedals.leftButton->AddPointerExit(
      [this](const engine::PointerEvent& e) { OnLeftButtonExit(e); });
}

void RaceController::OnRightButtonEnter(const engine::PointerEvent& /*data*/) {
  state_.pedals.fingerOnThrottle = true;
}
void RaceController::OnRightButtonExit(const engine::PointerEvent& /*data*/) {
  // Only the finger's flag falls: with the Up key still held and no brake, the pedal command stays
  // 1.
  state_.pedals.fingerOnThrottle = false;
}
void RaceController::OnLeftButtonEnter(const engine::PointerEvent& /*data*/) {
  state_.pedals.fingerOnBrake = true;
}
void RaceController::OnLeftButtonExit(const engine::PointerEvent& /*data*/) {
  state_.pedals.fingerOnBrake = false;
}

}  // namespace race
