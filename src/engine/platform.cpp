// The frame's game steps, each in its fixed order, and scene replacement.
#include "engine/platform.h"

#include "engine/input_dispatch.h"
#include "engine/log.h"
#include "engine/scene_loader.h"

namespace engine {

namespace {
// A scene whose Start() asks for another scene, which asks for another...: stop somewhere.
constexpr int kMaxChainedLoads = 16;
// Headless runs wait for every reply at the frame that needs it, each transfer this long at most
// from its start; past it, the request ends as a transport failure at that frame.
constexpr std::chrono::milliseconds kHeadlessReplyLimit{5000};
}  // namespace

Platform::Platform(Settings settings, ScriptRegistry registry, std::unique_ptr<Backend> backend)
    : settings_(std::move(settings)),
      registry_(std::move(registry)),
      backend_(std::move(backend)),
      content_(settings_.contentDirs),
      prefs_(std::make_unique<PreferencesStore>(
          settings_.prefsFile, settings_.prefsInMemory ? PreferencesStore::Keeping::InMemoryOnly
                                                       : PreferencesStore::Keeping::InFile)),
      http_(HttpOptions{.caFile = settings_.caFile.string()}),
      device_(settings_.dataDir, backend_.get()) {
  backend_->Attach(clock_, content_);
  device_.AllowVibration(settings_.vibration);
  sound_ = LoadSoundSettings(settings_.dataDir);
  AudioDevice& audio = backend_->Audio();
  audio.SetMasterGain(sound_.Gain());
  for (const auto& [name, make] : registry_.Clips()) audio.RegisterClip(name, make);
  if (!registry_.ButtonPressClip().empty()) {
    buttonPress_ = std::make_unique<AudioSource>(registry_.ButtonPressClip(), false);
    buttonPress_->AttachDevice(&audio);
    ui_.OnButtonPress([this] { buttonPress_->Play(); });
  }
}

AudioSource& Platform::LastingSource(const std::string& clip) {
  std::unique_ptr<AudioSource>& source = lastingSources_[clip];
  if (source == nullptr) {
    source = std::make_unique<AudioSource>(clip, /*loop=*/true);
    source->AttachDevice(&backend_->Audio());
  }
  return *source;
}

void Platform::SetSound(const SoundSettings& sound) {
  sound_ = sound;
  backend_->Audio().SetMasterGain(sound_.Gain());
  if (!SaveSoundSettings(settings_.dataDir, sound_)) {
    Log("Sound settings cannot be written to " + settings_.dataDir.string());
  }
}

Platform::~Platform() {
  if (scene_ != nullptr) backend_->SceneUnloading(*scene_);
  scene_.reset();
  http_.CancelAll();
  prefs_->Flush();
}

bool Platform::Boot(const std::string& sceneName) {
  time_.frame = 0;
  inputTakenThrough_ = 0;
  return SwitchScene(sceneName);
}

void Platform::RequestSceneLoad(std::string name) {
  pendingScene_ = std::move(name);
}

int Platform::RunFrame(float frameSeconds) {
  if (Failed() || quit_ || scene_ == nullptr) return 0;
  ++time_.frame;
  const int due = steps_.StepsFor(frameSeconds);
  int run = 0;
  while (run < due && !Failed() && !quit_) RunStep(run++ == 0);
  if (run > 0 && !Failed() && !quit_) backend_->Draw(*scene_, ui_);
  return run;
}

void Platform::Redraw() {
  if (!Failed() && !quit_ && scene_ != nullptr) backend_->Draw(*scene_, ui_);
}

void Platform::RunStep(bool firstOfFrame) {
  time_.deltaSeconds = gamePaused_ ? 0.0f : kStepDeltaSeconds;
  clock_.Advance(std::chrono::duration_cast<Duration>(
      std::chrono::duration<double>(static_cast<double>(time_.deltaSeconds))));

  if (firstOfFrame) TakeInput();  // 1: held for the frame's other steps
  if (beforeStep_) beforeStep_();
  input_.StepAxes(time_.deltaSeconds);
  RunScriptsUpdate();               // 2
  ResumeRoutines();                 // 3
  StepPhysics(time_.deltaSeconds);  // 4
  if (!pendingScene_.empty()) {     // 5
    std::string next = std::move(pendingScene_);
    pendingScene_.clear();
    SwitchScene(next);
  }
}

// The window's events, and the scripted input of this frame and of any earlier frames that ran no
// step: a click acts once, at the first step after it.
void Platform::TakeInput() {
  input_.BeginFrame();
  backend_->PumpEvents(queuedInput_);
  // The queue keeps its room from frame to frame: a race's frames allocate nothing for input.
  for (const InputEvent& event : queuedInput_) ApplyInputEvent(event, *this);
  queuedInput_.clear();
  for (std::int64_t frame = inputTakenThrough_ + 1; frame <= time_.frame; ++frame) {
    std::string inputProblem;
    if (!scriptedInput_.Apply(frame, *this, inputProblem)) Log(inputProblem);
  }
  inputTakenThrough_ = time_.frame;
}

void Platform::RunScriptsUpdate() {
  for (const auto& script : scene_->Scripts()) {
    if (!gamePaused_ || script->RunsWhilePaused()) script->Update();
  }
}

void Platform::ResumeRoutines() {
  if (backend_->WaitsForHttp()) {
    http_.WaitForAll(kHeadlessReplyLimit);
  } else {
    http_.Poll();
  }
  for (const auto& script : scene_->Scripts()) script->DropFinishedRoutines();
}

void Platform::StepPhysics(float deltaSeconds) {
  physicsAccumulator_ += deltaSeconds;
  while (physicsAccumulator_ >= PhysicsWorld::kStepSeconds) {
    physicsAccumulator_ -= PhysicsWorld::kStepSeconds;
    scene_->Physics().Step();
  }
}

bool Platform::SwitchScene(const std::string& name) {
  std::string current = name;
  gamePaused_ = false;  // a pause belongs to its scene
  // So does keeping the screen on: a race asks for it again when its clock starts.
  if (scene_ != nullptr) device_.KeepScreenOn(false);
  for (int chain = 0; chain < kMaxChainedLoads; ++chain) {
    // The old scene goes whole: objects, scripts, routines and their transfers.
    if (scene_ != nullptr) {
      backend_->SceneUnloading(*scene_);
      ui_.Reset();
      scene_.reset();
      prefs_->Flush();
    }
    std::string error;
    scene_ = LoadSceneByName(current, content_, registry_, *this, error);
    if (scene_ == nullptr) {
      failure_ = error;
      Log(error);
      return false;
    }
    physicsAccumulator_ = 0.0f;
    backend_->SceneLoaded(*scene_);
    pendingScene_.clear();
    for (const auto& script : scene_->Scripts()) script->Start();
    if (pendingScene_.empty()) {
      // After the scripts' start, which may hide controls or focus one of their own.
      if (ui_.KeyFocus() == nullptr) ui_.FocusMainControl(*scene_);
      backend_->SceneStarted(*scene_);
      return true;
    }
    current = std::move(pendingScene_);
    pendingScene_.clear();
  }
  failure_ = "scene '" + current + "': too many scene loads requested while scenes start";
  Log(failure_);
  return false;
}

}  // namespace engine
