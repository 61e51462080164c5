// Engine: scene start and frame step of the race controller, composed from the shared stages.
#include "race/engine_controller.h"

#include "race/engine_race.h"
#include "race/race_frame.h"
#include "race/race_settings.h"
#include "race/scene_start.h"

namespace race {

// Runs a track scene's race as a thin shell around the shared stages: Start binds the scene into
// state_ once, and each Update hands that same state on through a freshly built context. Pointer
// events on the two pedal buttons set and clear flags in state_.pedals, which the stages receive
// with the rest of the state. The score write is made here and stays null when no factory is
// given.
Engine::Engine(ScoreSubmissionFactory makeSubmission)
    : submission_(makeSubmission != nullptr ? makeSubmission() : nullptr) {
  Publish("GotoMenu", &Engine::GotoMenu);
  Publish("Exit", &Engine::Exit);
}

// Built anew for each Start and Update, not stored. The submission pointer is only lent:
// submission_ keeps ownership, and the pointer is null when there is none.
RaceContext Engine::Context() {
  return RaceContext{GetPlatform(),   CurrentScene(),    *this, Self(),
                     kEngineSettings, submission_.get(), this};
}

void Engine::Start() {
  // Comes before the calls below that start the checkpoint and lap clocks.
  state_.UseClock(GetPlatform().GetClock());
  CarParts& parts = state_.parts;
  parts.ColYellow = MaterialParam("ColYellow");
  parts.SkinYellow = MaterialParam("SkinYellow");
  parts.SkinMartPanda = MaterialParam("SkinMartPanda");
  parts.SkinMartBodyKit = MaterialParam("SkinMartBodyKit");
  parts.SkinMartSpoiler = MaterialParam("SkinMartSpoiler");

  RaceContext context = Context();
  ReadSensitivity(state_.setup, context);
  StartCheckpointClocks(state_.timing, state_.sounds);
  BindCar(state_, context);
  ReadRaceParameters(state_, context);
  ReadOnlineFlag(state_.online, context);
  ApplySetup(state_.setup, parts, context);
  ApplyPaint(state_.setup, parts, context);
  StartSounds(state_.sounds, parts, context);
  CheckChaseCamera(context);
  BindPedalButtons(state_.pedals, context);
  // Needs BindPedalButtons to have run: a button that is still null gets no handlers, and nothing
  // tries again later.
  AddRightButtonEvents();
  AddLeftButtonEvents();
  BindTimeLabels(state_.hud, state_.timing, context);
  BindResultLabels(state_.timing, state_.hud, context);
  BindSaveStatus(state_.online, context);
  BindPedalPictures(state_.pedals, context);
  StartLapClock(state_.timing, context);
}

void Engine::Update() {
  // While the fly-in returns true the frame ends here, so no race stage runs.
  if (PlayFlyIn(state_.camera, state_.pedals, Self(), kEngineSettings)) return;
  RaceContext context = Context();
  RunRaceStages(state_, context);
}

void Engine::GotoMenu() {
  GetPlatform().RequestSceneLoad("MainMenu");
}

void Engine::Exit() {
  GetPlatform().RequestQuit();
}

void Engine::AddRightButtonEvents() {
  if (state_.pedals.rightButton == nullptr) return;
  // The handlers keep a raw `this`, so the controller must outlive the button's events.
  state_.pedals.rightButton->AddPointerEnter(
      [this](const engine::PointerEvent& e) { OnRightButtonEnter(e); });
  state_.pedals.rightButton->AddPointerExit(
      [this](const engine::PointerEvent& e) { OnRightButtonExit(e); });
}

void Engine::AddLeftButtonEvents() {
  if (state_.pedals.leftButton == nullptr) return;
  state_.pedals.leftButton->AddPointerEnter(
      [this](const engine::PointerEvent& e) { OnLeftButtonEnter(e); });
  state_.pedals.leftButton->AddPointerExit(
      [this](const engine::PointerEvent& e) { OnLeftButtonExit(e); });
}

void Engine::OnRightButtonEnter(const engine::PointerEvent& /*data*/) {
  state_.pedals.AccBtn = true;
}
void Engine::OnRightButtonExit(const engine::PointerEvent& /*data*/) {
  state_.pedals.AccBtn = false;
}
void Engine::OnLeftButtonEnter(const engine::PointerEvent& /*data*/) {
  state_.pedals.FreBtn = true;
}
void Engine::OnLeftButtonExit(const engine::PointerEvent& /*data*/) {
  state_.pedals.FreBtn = false;
}

}  // namespace race
