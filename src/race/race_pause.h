// The race's pause menu: Escape, the phone's back button or leaving the app pause the race.
#pragma once

#include <utility>
#include <vector>

#include "engine/audio.h"
#include "engine/object.h"
#include "engine/script.h"
#include "engine/widget.h"

namespace race {

// Sits beside the race controller on the camera. While paused the game clock stands still and
// the controller runs no frame; the menu offers Resume, Restart (the same race again: the store
// still holds its parameters), Main menu, and the sound's volume and mute (kept by the platform).
class RacePause : public engine::Script {
 public:
  RacePause();
  void Start() override;
  void Update() override;
  bool RunsWhilePaused() const override { return true; }

  void Pause();
  void Resume();
  void Restart();
  void MainMenu();
  void ToggleMute();

 private:
  void ShowSound();

  engine::Object* menu_ = nullptr;
  engine::Widget* volumeSlider_ = nullptr;  // "SliderVolume": the player's volume, 0..1
  engine::Widget* muteButton_ = nullptr;    // "ButtonMute"
  bool backHeld_ = false;
  // Every sound's volume when the pause began: silent while paused, given back on resume.
  std::vector<std::pair<engine::AudioSource*, float>> volumes_;
};

}  // namespace race
