// What a race stage may reach besides the field record: the platform, the scene, the camera.
#pragma once

#include "engine/object.h"
#include "engine/platform.h"
#include "engine/scene.h"
#include "race/binding_report.h"
#include "race/race_driver.h"
#include "race/race_online.h"
#include "race/race_settings.h"

namespace race {

struct RaceContext {
  engine::Platform& platform;
  engine::Scene& scene;
  engine::Script& owner;   // the controller: routines it starts are its own
  engine::Object& camera;  // the controller's own object: the chase camera
  const RaceSettings& settings;
  ScoreSubmission* submission = nullptr;
  BindingReport* bindings = nullptr;   // where the scene start reports what it could not bind
  const RaceDriver* driver = nullptr;  // who fills the car step's driver input

  float Dt() const { return platform.DeltaTime(); }
};

}  // namespace race
