// A generated track scene booted with the game's own scripts on the headless backend.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "centre_line.h"
#include "engine/platform.h"
#include "support/headless_session.h"
#include "track_build.h"

namespace contenttest {

// The pose of the car in its own space turned into world rays, as the race casts them.
struct CarRay {
  engine::Vec3 origin;
  engine::Vec3 direction;
  float length;
};
CarRay RayFromCar(const trackbuild::Pose& car, engine::Vec3 ownOrigin, engine::Vec3 ownDirection,
                  float length);

class BootedTrack {
 public:
  // Boots `scene` from the build's generated content and builds its description in-process, so
  // tests can place the car anywhere along the line. Failure() explains a failed boot.
  // `seed` fills the store before the scene starts (the race reads it at start). With a
  // `description`, the scene is built from it (with the car parts) instead of the track's file.
  explicit BootedTrack(const std::string& scene,
                       const std::function<void(engine::PreferencesStore&)>& seed = {},
                       const std::string& description = "");
  bool Booted() const { return booted_; }
  const std::string& Failure() const { return failure_; }

  engine::Platform& GetPlatform() { return *platform_; }
  engine::Scene& Scene() { return platform_->CurrentScene(); }
  const trackbuild::BuiltTrack& Built() const { return *built_; }

  // The first collider along a ray cast from the car at `car`, or nothing.
  std::optional<engine::RayHit> Cast(const CarRay& ray);

 private:
  testsupport::TempDir temp_;
  std::unique_ptr<engine::Platform> platform_;
  std::optional<trackbuild::BuiltTrack> built_;
  bool booted_ = false;
  std::string failure_;
};

}  // namespace contenttest
