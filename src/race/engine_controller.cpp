// Engine: scene start and frame step of the race controller, composed from the shared stages.
#include "race/engine_controller.h"

#include "race/race_frame.h"
#include "race/race_settings.h"
#include "race/scene_start.h"

namespace race {

Engine::Engine(ScoreSubmissionFactory makeSubmission)
    : submission_(makeSubmission != nullptr ? makeSubmission() : nullptr) {
  Publish("GotoMenu", &Engine::GotoMenu);
  Publish("Exit", &Engine::Exit);
}

RaceContext Engine::Context() {
  return RaceContext{GetPlatform(), CurrentScene(),  *this,
                     Self(),        kEngineSettings, submission_.get()};
}

void Engine::Start() {
  state_.UseClock(GetPlatform().GetClock());
  state_.ColYellow = MaterialParam("ColYellow");
  state_.ColGray = MaterialParam("ColGray");
  state_.SkinYellow = MaterialParam("SkinYellow");
  state_.SkinGray = MaterialParam("SkinGray");
  state_.SkinMartPanda = MaterialParam("SkinMartPanda");
  state_.SkinMartBodyKit = MaterialParam("SkinMartBodyKit");
  state_.SkinMartSpoiler = MaterialParam("SkinMartSpoiler");

  RaceContext context = Context();
  ReadSensitivity(state_, context);
  StartCheckpointClocks(state_);
  BindCar(state_, context);
  ReadRaceParameters(state_, context);
  ApplySetup(state_, context);
  ApplyPaint(state_, context);
  StartSounds(state_, context);
  BindPedalButtons(state_, context);
  AddRightButtonEvents();
  AddLeftButtonEvents();
  BindTimeLabels(state_, context);
  BindResultLabels(state_, context);
  BindPedalPictures(state_, context);
  StartLapClock(state_, context);
}

void Engine::Update() {
  if (PlayFlyIn(state_, Self())) return;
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
  if (state_.rightButton == nullptr) return;
  state_.rightButton->AddPointerEnter(
      [this](const engine::PointerEvent& e) { OnRightButtonEnter(e); });
  state_.rightButton->AddPointerExit(
      [this](const engine::PointerEvent& e) { OnRightButtonExit(e); });
}

void Engine::AddLeftButtonEvents() {
  if (state_.leftButton == nullptr) return;
  state_.leftButton->AddPointerEnter(
      [this](const engine::PointerEvent& e) { OnLeftButtonEnter(e); });
  state_.leftButton->AddPointerExit([this](const engine::PointerEvent& e) { OnLeftButtonExit(e); });
}

void Engine::OnRightButtonEnter(const engine::PointerEvent& /*data*/) {
  state_.AccBtn = true;
}
void Engine::OnRightButtonExit(const engine::PointerEvent& /*data*/) {
  state_.AccBtn = false;
}
void Engine::OnLeftButtonEnter(const engine::PointerEvent& /*data*/) {
  state_.FreBtn = true;
}
void Engine::OnLeftButtonExit(const engine::PointerEvent& /*data*/) {
  state_.FreBtn = false;
}

}  // namespace race
