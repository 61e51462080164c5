// A race on a fixture track for the race tests: seeded store, the controller, the car, teleports.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "race/car_body.h"
#include "race/race_context.h"
#include "race/race_settings.h"
#include "race/track_race.h"
#include "support/headless_session.h"

namespace racetest {

// The straight fixture track along +z: fault box at -40, finish line "TraguardoTST" at 20,
// checkpoints at 60 and 100, a "Check" object of neither kind at 130, a pole left of the road at
// 180, the wall "Muro" at 220. The guide line runs 2 units right of the centre up to z 150 and 4
// units right after it; the ground ends at z 250.
inline constexpr float kFaultBoxZ = -40.0f;
inline constexpr float kFinishZ = 20.0f;
inline constexpr float kCheck1Z = 60.0f;
inline constexpr float kCheck2Z = 100.0f;
inline constexpr float kOtherCheckZ = 130.0f;
inline constexpr float kParkZ = -20.0f;  // nothing within the centre ray's reach
inline constexpr int kFlyInFrames = 100;

// What the store holds when the race scene starts; chain the setters to change it.
struct RaceSeed {
  int game = 3;
  int setupLevel = 3;
  int totLap = 1;
  int netWar = 0;
  std::optional<std::string> timeLimit = "600000000";  // 60 s; nullopt: not stored
  std::map<std::string, std::string> texts;            // further stored texts
  std::map<std::string, int> ints;                     // further stored integers

  RaceSeed& CareerStage(int value) {
    game = value;
    return *this;
  }
  RaceSeed& Level(int value) {
    setupLevel = value;
    return *this;
  }
  RaceSeed& Laps(int value) {
    totLap = value;
    return *this;
  }
  RaceSeed& Online() {
    netWar = 1;
    return *this;
  }
  RaceSeed& Limit(std::optional<std::string> text) {
    timeLimit = std::move(text);
    return *this;
  }
  RaceSeed& Text(const std::string& key, const std::string& value) {
    texts[key] = value;
    return *this;
  }
  RaceSeed& Int(const std::string& key, int value) {
    ints[key] = value;
    return *this;
  }
};

class RaceSession {
 public:
  // `contentDir`: a folder searched first, holding scenes the test wrote.
  explicit RaceSession(const RaceSeed& seed = {}, std::string input = "",
                       std::string scene = "race_straight", float dt = 1.0f / 60.0f,
                       std::filesystem::path contentDir = {})
      : session_(Options(std::move(scene), dt, std::move(input), std::move(contentDir))) {
    engine::PreferencesStore& prefs = session_.Prefs();
    prefs.SetInt("Game", seed.game);
    prefs.SetInt("SetupLevel", seed.setupLevel);
    prefs.SetInt("TotLap", seed.totLap);
    prefs.SetInt("NetWar", seed.netWar);
    if (seed.timeLimit) prefs.SetString("TimeLimit", *seed.timeLimit);
    for (const auto& [key, text] : seed.texts) prefs.SetString(key, text);
    for (const auto& [key, value] : seed.ints) prefs.SetInt(key, value);
    booted_ = session_.Boot();
  }

  bool Booted() const { return booted_; }
  testsupport::HeadlessSession& Session() { return session_; }
  engine::Scene& Scene() { return session_.CurrentScene(); }
  const std::string& SceneName() { return session_.CurrentScene().Name(); }
  engine::PreferencesStore& Prefs() { return session_.Prefs(); }

  race::RaceController& Controller() {
    race::RaceController* controller = session_.FindScript<race::RaceController>("Camera");
    EXPECT_NE(controller, nullptr);
    return *controller;
  }
  const race::RaceState& State() { return Controller().State(); }
  engine::Object& Object(const std::string& name) {
    engine::Object* object = Scene().FindIncludingHidden(name);
    EXPECT_NE(object, nullptr) << name;
    return *object;
  }
  std::string Text(const std::string& label) { return Object(label).GetWidget()->Text(); }

  void Frames(int count) { session_.RunFrames(count); }
  void SkipFlyIn() { Frames(kFlyInFrames); }

  // Puts the car at (x, 0, z) facing +z.
  void PlaceCar(float z, float x = 0.0f) {
    engine::Object& car = Object("supercar");
    car.SetWorldPosition({x, 0.0f, z});
    car.SetWorldRotation(engine::Quat(1.0f, 0.0f, 0.0f, 0.0f));
  }
  // Puts the car at `position`, turned `headingDegrees` from +z towards +x.
  void PlaceCar(engine::Vec3 position, float headingDegrees) {
    engine::Object& car = Object("supercar");
    car.SetWorldPosition(position);
    car.SetWorldRotation(engine::AngleAxis(headingDegrees, {0.0f, 1.0f, 0.0f}));
  }
  // One frame with the car just before the object at `z`, then the car is parked out of reach.
  void Touch(float z) {
    PlaceCar(z - 1.0f);
    Frames(1);
    PlaceCar(kParkZ);
  }

  // How far the car's body would have to move to leave every wall it overlaps; zero when out.
  engine::Vec3 BodyInObstacles() {
    return Scene().Physics().PushOut(race::CarBody(Object("supercar")), race::IsObstacle,
                                     {0.0f, 1.0f, 0.0f});
  }

  // A stage context on this session's platform and scene, for calling single stages.
  race::RaceContext Context() {
    return race::RaceContext{session_.GetPlatform(), Scene(), Controller(), Object("Camera"),
                             Controller().Settings()};
  }

 private:
  static testsupport::SessionOptions Options(std::string scene, float dt, std::string input,
                                             std::filesystem::path contentDir) {
    testsupport::SessionOptions options;
    if (!contentDir.empty()) options.frontContentDirs.push_back(std::move(contentDir));
    options.scene = std::move(scene);
    options.dt = dt;
    options.input = std::move(input);
    return options;
  }

  testsupport::HeadlessSession session_;
  bool booted_ = false;
};

}  // namespace racetest
