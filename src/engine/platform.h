// The platform hub: owns the clock, store, input, HTTP, device and the current scene, and runs
// the frame in its fixed order.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/backend.h"
#include "engine/content.h"
#include "engine/device.h"
#include "engine/http.h"
#include "engine/input.h"
#include "engine/input_events.h"
#include "engine/preferences.h"
#include "engine/scene.h"
#include "engine/scripted_input.h"
#include "engine/settings.h"
#include "engine/sound_settings.h"
#include "engine/step_clock.h"
#include "engine/time.h"
#include "engine/ui_events.h"

namespace engine {

// A rendered frame runs the game steps its time holds (StepClock), then draws the latest one.
// Step order: 1 input and UI events (sampled once a frame, at its first step), 2 Update() of
// every script in scene order, 3 resumed routines (network completions), 4 physics steps at a
// fixed 50 Hz on the step clock (trigger stay), 5 the pending scene load (the last request of a
// step wins).
class Platform {
 public:
  // What one step adds to the game clock.
  static constexpr float kStepDeltaSeconds = 1.0f / StepClock::kStepsPerSecond;

  Platform(Settings settings, ScriptRegistry registry, std::unique_ptr<Backend> backend);
  ~Platform();  // destroys the scene, then flushes the store
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;

  // Loads the first scene and starts it (a load requested while it starts takes effect before
  // its first frame). False, with Failure() set, when a scene cannot be loaded.
  bool Boot(const std::string& sceneName);
  // One rendered frame that took `frameSeconds`: runs the steps due (each moves the game clock on
  // by exactly kStepDeltaSeconds before anything else of it runs) and draws when any ran. The
  // steps run; 0 once failed or quit.
  int RunFrame(float frameSeconds);
  // Draws the latest step again (a window measuring how fast it draws).
  void Redraw();
  // The last frame owed more steps than a frame runs: the game fell behind the wall clock.
  bool LastFrameHitStepBound() const { return steps_.LastFrameHitBound(); }
  // Wall time from the last frame until its next step is due.
  double SecondsUntilNextStep() const { return steps_.SecondsUntilNextStep(); }

  bool QuitRequested() const { return quit_; }
  bool Failed() const { return !failure_.empty(); }
  const std::string& Failure() const { return failure_; }

  // Scripted input (headless runs, and window runs given --input): applied in stage 1, after the
  // backend's own events. An event naming a widget the scene lacks is logged and skipped.
  void UseScriptedInput(ScriptedInput input) { scriptedInput_ = std::move(input); }
  // An event from outside the backend (the page's motion sensor): applied at the next frame's
  // start, before the backend's own.
  void QueueInput(InputEvent event) { queuedInput_.push_back(std::move(event)); }

  // Called at every step after the frame's input, before the scripts run: a tool's driver that
  // decides per game step whatever the frame rate (the reference driver).
  void SetBeforeStep(std::function<void()> beforeStep) { beforeStep_ = std::move(beforeStep); }

  // Requests from scripts: take effect at the end of the step (stage 5).
  void RequestSceneLoad(std::string name);
  void RequestQuit() { quit_ = true; }
  // A paused game runs steps with a dt of 0: the game clock and physics stand still and only
  // the scripts that run while paused (a pause menu) are updated. A scene load ends the pause.
  void SetGamePaused(bool paused) { gamePaused_ = paused; }
  // The player's sound volume and mute: applied to the mix at once and kept in the data folder.
  const SoundSettings& Sound() const { return sound_; }
  void SetSound(const SoundSettings& sound);
  bool GamePaused() const { return gamePaused_; }
  // A looping source that outlives scenes (music across the menu screens): made and attached to
  // the audio device at the first call for its clip, the same source after.
  AudioSource& LastingSource(const std::string& clip);
  // What every button press plays; null when the game gave no clip for it.
  const AudioSource* ButtonPressSound() const { return buttonPress_.get(); }

  Scene& CurrentScene() { return *scene_; }
  bool HasScene() const { return scene_ != nullptr; }
  PreferencesStore& Prefs() { return *prefs_; }
  Input& GetInput() { return input_; }
  UiEvents& Ui() { return ui_; }
  const Clock& GetClock() const { return clock_; }
  Clock& GetClock() { return clock_; }
  const FrameTime& Time() const { return time_; }
  float DeltaTime() const { return time_.deltaSeconds; }
  HttpClient& Http() { return http_; }
  Device& GetDevice() { return device_; }
  const Settings& GetSettings() const { return settings_; }
  const ContentLibrary& Content() const { return content_; }
  const ScriptRegistry& Registry() const { return registry_; }
  Backend& GetBackend() { return *backend_; }
  // Rendered frames run so far; the frame being run while inside RunFrame (1 is the first).
  std::int64_t FrameNumber() const { return time_.frame; }

 private:
  bool SwitchScene(const std::string& name);  // load, replace, start; false on failure
  void RunStep(bool firstOfFrame);
  void TakeInput();
  void RunScriptsUpdate();
  void ResumeRoutines();
  void StepPhysics(float deltaSeconds);

  Settings settings_;
  ScriptRegistry registry_;
  std::unique_ptr<Backend> backend_;
  ContentLibrary content_;
  Clock clock_;
  FrameTime time_;
  std::unique_ptr<PreferencesStore> prefs_;
  Input input_;
  UiEvents ui_;
  HttpClient http_;
  Device device_;
  ScriptedInput scriptedInput_;
  InputQueue queuedInput_;
  std::unique_ptr<Scene> scene_;
  bool gamePaused_ = false;
  SoundSettings sound_;
  std::string pendingScene_;
  bool quit_ = false;
  std::string failure_;
  float physicsAccumulator_ = 0.0f;
  StepClock steps_;
  std::function<void()> beforeStep_;
  std::int64_t inputTakenThrough_ = 0;  // the last frame whose scripted input was applied
  // Declared after the backend, so they leave its audio device before it goes.
  std::unique_ptr<AudioSource> buttonPress_;
  std::map<std::string, std::unique_ptr<AudioSource>> lastingSources_;
};

}  // namespace engine
