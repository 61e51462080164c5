// Pausing a race: the game clock stops, the sounds fall silent, the menu shows.
#include "race/race_pause.h"

#include "common/scene_names.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/scene.h"
#include "race/race_controller.h"

namespace race {

RacePause::RacePause() {
  Publish("Pause", &RacePause::Pause);
  Publish("Resume", &RacePause::Resume);
  Publish("Restart", &RacePause::Restart);
  Publish("MainMenu", &RacePause::MainMenu);
  Publish("ToggleMute", &RacePause::ToggleMute);
}

void RacePause::Start() {
  // A focus lost before this race, or a Back key still held from the screen before, is not a
  // request to pause it.
  GetPlatform().GetInput().TakeFocusLoss();
  backHeld_ = GetPlatform().GetInput().KeyHeld(engine::Key::Back);
  menu_ = CurrentScene().FindIncludingHidden("PauseMenu");
  if (menu_ == nullptr) {
    engine::Log("RacePause: the scene has no \"PauseMenu\"; the race pauses without a menu");
    return;
  }
  auto widget = [&](const char* name) {
    engine::Object* object = CurrentScene().FindIncludingHidden(name);
    return object != nullptr ? object->GetWidget() : nullptr;
  };
  volumeSlider_ = widget("SliderVolume");
  muteButton_ = widget("ButtonMute");
  ShowSound();
  menu_->SetShown(false);
  menu_->SetHoldsFocus(true);  // Tab stays on the menu, off the race's PAUSE button behind it
}

void RacePause::ShowSound() {
  const engine::SoundSettings& sound = GetPlatform().Sound();
  if (volumeSlider_ != nullptr) volumeSlider_->SetValue(sound.volume);
  if (muteButton_ != nullptr) muteButton_->SetText(sound.muted ? "Sound: off" : "Sound: on");
}

void RacePause::ToggleMute() {
  engine::SoundSettings sound = GetPlatform().Sound();
  sound.muted = !sound.muted;
  GetPlatform().SetSound(sound);
  ShowSound();
}

void RacePause::Update() {
  engine::Input& input = GetPlatform().GetInput();
  const bool back = input.KeyHeld(engine::Key::Back);
  const bool backPressed = back && !backHeld_;
  backHeld_ = back;
  // A dragged volume slider is heard at once.
  if (volumeSlider_ != nullptr && volumeSlider_->Value() != GetPlatform().Sound().volume) {
    engine::SoundSettings sound = GetPlatform().Sound();
    sound.volume = volumeSlider_->Value();
    GetPlatform().SetSound(sound);
  }
  if (input.TakeFocusLoss()) {
    Pause();
  } else if (backPressed) {
    if (GetPlatform().GamePaused())
      Resume();
    else
      Pause();
  }
}

void RacePause::Pause() {
  if (GetPlatform().GamePaused()) return;
  GetPlatform().SetGamePaused(true);
  volumes_.clear();
  for (engine::Object* object : CurrentScene().Objects()) {
    if (engine::AudioSource* sound = object->Audio()) {
      volumes_.push_back({sound, sound->Volume()});
      sound->SetVolume(0.0f);
    }
  }
  // The race's own signals are on no scene object: the controller beside this script holds them.
  for (engine::Script* script : Self().Scripts()) {
    if (auto* controller = dynamic_cast<RaceController*>(script)) controller->StopSignalSounds();
  }
  if (menu_ == nullptr) return;
  menu_->SetShown(true);
  GetPlatform().Ui().FocusMainControl(CurrentScene());  // Enter resumes at once
}

void RacePause::Resume() {
  if (!GetPlatform().GamePaused()) return;
  for (const auto& [sound, volume] : volumes_) sound->SetVolume(volume);
  volumes_.clear();
  if (menu_ != nullptr) menu_->SetShown(false);
  GetPlatform().Ui().SetKeyFocus(nullptr);  // nothing of the race is pressed by Enter
  GetPlatform().SetGamePaused(false);
}

void RacePause::Restart() {
  GetPlatform().RequestSceneLoad(CurrentScene().Name());
}

void RacePause::MainMenu() {
  GetPlatform().RequestSceneLoad(common::scenes::kMainMenu);
}

}  // namespace race
