// The common base of the race controllers: the race's records, its settings, the pedal buttons.
#pragma once

#include "engine/script.h"
#include "engine/widget.h"
#include "race/binding_report.h"
#include "race/race_context.h"
#include "race/race_driver.h"
#include "race/race_settings.h"
#include "race/race_state.h"

namespace race {

// What every race controller of a track scene holds: the race's records, read by its stages, and
// the settings that tell it apart. The pedal operations are the player's; a controller that
// drives by itself never registers them.
class RaceController : public engine::Script, public BindingReport {
 public:
  // The pedal buttons count as held from pointer enter to pointer exit.
  void AddRightButtonEvents();
  void AddLeftButtonEvents();
  void OnRightButtonEnter(const engine::PointerEvent& data);
  void OnRightButtonExit(const engine::PointerEvent& data);
  void OnLeftButtonEnter(const engine::PointerEvent& data);
  void OnLeftButtonExit(const engine::PointerEvent& data);

  // Loads "MainMenu".
  void GotoMenu();
  // The result panel's CONTINUE: where the race goes by itself after its pause, at once. An
  // online race's end moves on by itself only.
  void Continue();

  const RaceState& State() const { return state_; }
  // A playback: the race drives `replay`'s steps instead of the player's controls. The replay
  // outlives the scene.
  void PlayBack(const RaceReplay& replay) { StartPlayback(state_.replay, replay); }
  const RaceSettings& Settings() const { return settings_; }
  // Who drives the car from now on, in the player's place (a tool's driver); the car stages only
  // read what it fills.
  void SetDriver(RaceDriver driver) { driver_ = std::move(driver); }
  // The pause menu's silence: the start count's beeps and the finish's jingles stop.
  void StopSignalSounds() { race::StopSignalSounds(state_.sounds.signals); }

 protected:
  explicit RaceController(const RaceSettings& settings) : settings_(settings) {
    Publish("Continue", &RaceController::Continue);
  }

  // A stage context on this controller's scene and camera; `submission` is the online score
  // write of a controller that has one.
  RaceContext Context(ScoreSubmission* submission = nullptr);
  // The stopwatches on the scene's clock, the yellow paints the scene assigns and the frame of
  // the track map's picture.
  void PrepareRecords();
  // Binds the pedal buttons and registers their handlers.
  void WirePedals(RaceContext& context);

  RaceState state_;
  RaceDriver driver_ = DriveAsPlayer;  // a controller that drives by itself sets its own

 private:
  const RaceSettings& settings_;
};

}  // namespace race
