// What a race stage may reach besides the field record: the platform, the scene, the camera.
#pragma once

#include "engine/object.h"
#include "engine/platform.h"
#include "engine/scene.h"
#include "race/race_settings.h"

namespace race {

struct RaceState;

// The online score submission plugs in here: started when an online race is won, and asked on
// every end-of-race frame to show what the server answered. Without one, an online win submits
// nothing and shows no server text.
class ScoreSubmission {
 public:
  virtual ~ScoreSubmission() = default;
  virtual void Start(RaceState& state) = 0;
  virtual void ShowReply(RaceState& state) = 0;
};

struct RaceContext {
  engine::Platform& platform;
  engine::Scene& scene;
  engine::Object& camera;  // the controller's own object: the chase camera
  const RaceSettings& settings;
  ScoreSubmission* submission = nullptr;

  float Dt() const { return platform.DeltaTime(); }
};

}  // namespace race
