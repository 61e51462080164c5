// Boots a track scene on the headless backend and lets the reference driver race it.
#include "race_run.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string_view>

#include "app/scratch_folder.h"
#include "engine/log.h"
#include "engine/settings.h"
#include "engine/widget.h"
#include "game_platform.h"
#include "race/race_controller.h"

namespace refdriver {

namespace {

// A label's text, "" while it is hidden or missing: found once a race, as a lookup by name
// compares the names of the scene's objects one by one.
class Label {
 public:
  Label(engine::Scene& scene, std::string_view name) : object_(scene.FindIncludingHidden(name)) {}
  std::string Text() const {
    const bool shown = object_ != nullptr && object_->Shown() && object_->GetWidget() != nullptr;
    return shown ? object_->GetWidget()->Text() : std::string();
  }

 private:
  const engine::Object* object_;
};

// The scene's race controller, on its camera; null when it has none.
race::RaceController* SceneController(engine::Platform& platform) {
  if (engine::Object* camera = platform.CurrentScene().FindIncludingHidden("Camera")) {
    for (engine::Script* script : camera->Scripts()) {
      if (auto* controller = dynamic_cast<race::RaceController*>(script)) return controller;
    }
  }
  return nullptr;
}

}  // namespace

double DurationSeconds(const std::string& text) {
  int minutes = 0, seconds = 0, millis = 0;
  if (std::sscanf(text.c_str(), "%d:%d.%d", &minutes, &seconds, &millis) != 3) return -1.0;
  return minutes * 60.0 + seconds + millis / 1000.0;
}

RaceResult RunRace(const RaceSetup& setup, const DriverStyle& style, const FrameWatcher& watch) {
  RaceResult out;
  app::ScratchFolder scratch("tiltrace-refdriver");
  if (scratch.Path().empty()) {
    out.result = "no temporary folder for the race's store";
    return out;
  }
  engine::Settings settings;
  settings.contentDirs = engine::DefaultContentDirs();
  settings.dataDir = scratch.Path() / "data";
  settings.prefsFile = scratch.Path() / "prefs.sqlite";
  settings.serverUrl = "http://127.0.0.1:9/";
  const std::unique_ptr<engine::Platform> game = checkcontent::HeadlessGame(std::move(settings));
  engine::Platform& platform = *game;
  engine::PreferencesStore& prefs = platform.Prefs();
  prefs.SetInt("Game", setup.game);
  prefs.SetInt("SetupLevel", setup.setupLevel);
  prefs.SetInt("TotLap", setup.laps);
  prefs.SetInt("NetWar", setup.netWar);
  prefs.SetString(
      "TimeLimit",
      std::to_string(setup.timeLimitTicks > 0 ? setup.timeLimitTicks : std::int64_t{36000000000}));
  if (!platform.Boot(setup.scene)) {
    out.failure = platform.Failure();
    return out;
  }
  const std::string scene = setup.scene;
  engine::Object* car = platform.CurrentScene().Find("supercar");
  if (!car) {
    out.failure = "the scene has no \"supercar\": not a track";
    engine::Log(setup.scene + ": " + out.failure);
    return out;
  }
  race::RaceController* controller = SceneController(platform);
  if (controller == nullptr) {
    out.failure = "the scene has no race controller on its \"Camera\": not a track";
    engine::Log(setup.scene + ": " + out.failure);
    return out;
  }
  out.booted = true;
  if (setup.startYawDegrees != 0.0f) car->Rotate({0, 1, 0}, setup.startYawDegrees);
  // The car the driver must expect: the setup table of the scene's own controller.
  ReferenceDriver driver(
      style, trackbuild::SetupLevel(setup.setupLevel, *controller->Settings().setupTable),
      engine::Platform::kStepDeltaSeconds);
  controller->SetDriver([&](race::RaceState& state, race::RaceContext&) {
    driver.Fill(state.input);
    if (setup.hands) setup.hands(platform.FrameNumber(), state.input);
  });
  const double limit =
      setup.maxSeconds > 0 ? setup.maxSeconds : 10.0 + 240.0 * std::max(1, setup.laps);
  const Label lapLabel(platform.CurrentScene(), "TextLap");
  const Label previousLapLabel(platform.CurrentScene(), "TempoPrev");
  const Label resultLabel(platform.CurrentScene(), "TextResults");
  std::string lastLap = lapLabel.Text();
  // The driver looks at every game step, so a race at any frame rate meets the same driver; the
  // race's car step takes what its hands do then. A step after the race's scene has gone (a load
  // in the frame's first step) has no car.
  platform.SetBeforeStep([&] {
    if (platform.CurrentScene().Name() == scene)
      driver.Look(platform.CurrentScene().Physics(), *car);
  });
  for (int frame = 0; frame * setup.dt < limit; ++frame) {
    platform.RunFrame(setup.dt);
    if (platform.Failed() || !platform.HasScene() || platform.CurrentScene().Name() != scene) break;
    ++out.framesDriven;
    if (driver.SeesLine()) ++out.framesSeeingLine;
    if (watch) watch(platform, driver);
    const std::string lap = lapLabel.Text();
    if (lap != lastLap) {
      lastLap = lap;
      const std::string prev = previousLapLabel.Text();
      if (prev.starts_with("Prev: ")) out.lapSeconds.push_back(DurationSeconds(prev.substr(6)));
    }
    out.result = resultLabel.Text();
    if (!out.result.empty()) break;
  }
  platform.SetBeforeStep({});
  out.recoveries = driver.Recoveries();
  out.won = out.result.starts_with("WIN: ");
  if (out.won || out.result.starts_with("LOSE: "))
    out.raceSeconds = DurationSeconds(out.result.substr(out.result.find(' ') + 1));
  return out;
}

}  // namespace refdriver
