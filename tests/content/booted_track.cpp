// Boots a generated track scene on the headless backend for the content tests.
#include "booted_track.h"

#include <fstream>

#include "game_platform.h"
#include "track_files.h"

namespace contenttest {

// Only the heading turns the ray: heights pass through unchanged, and the direction gets no
// offset. An own direction of {0, 0, 1} becomes (f.x, 0, f.z), and {-1, 0, 0} becomes minus the
// car's right.
CarRay RayFromCar(const trackbuild::Pose& car, engine::Vec3 ownOrigin, engine::Vec3 ownDirection,
                  float length) {
  const trackbuild::Point2 at = car.Offset(ownOrigin.x, ownOrigin.z);
  const trackbuild::Point2 r = car.Right();
  const trackbuild::Point2 f = car.Forward();
  const engine::Vec3 direction(r.x * ownDirection.x + f.x * ownDirection.z, ownDirection.y,
                               r.z * ownDirection.x + f.z * ownDirection.z);
  return {engine::Vec3(at.x, ownOrigin.y, at.z), direction, length};
}

BootedTrack::BootedTrack(const std::string& scene,
                         const std::function<void(engine::PreferencesStore&)>& seed,
                         const std::string& description) {
  engine::Settings settings;
  settings.dataDir = temp_.Path() / "data";
  settings.prefsFile = temp_.Path() / "prefs.sqlite";
  settings.serverUrl = "http://127.0.0.1:9/";
  settings.storeUrl = "https://store.invalid/tiltrace";
  settings.contentDirs = {GeneratedContentDir()};
  try {
    if (description.empty()) {
      // Here `built_` only supplies poses and the description; the scene that boots is read from
      // the generated content.
      built_ = trackbuild::BuildTrack(ReadText(TrackFile(scene)), "", scene);
    } else {
      built_ = trackbuild::BuildTrack(description, CarPartsText(), scene);
      const std::filesystem::path content = temp_.Path() / "content";
      std::filesystem::create_directories(content / "scenes");
      // The temporary stream closes at the end of this statement, so the file is complete before
      // Boot() runs.
      std::ofstream(content / "scenes" / (scene + ".json")) << built_->scene.dump();
      settings.contentDirs = {content};
    }
  } catch (const std::exception& e) {
    // `platform_` stays null on this path, so check Booted() before calling GetPlatform(), Scene()
    // or Cast().
    failure_ = e.what();
    return;
  }
  platform_ = checkcontent::HeadlessGame(std::move(settings));
  // The default `seed` is empty, and calling an empty std::function would throw.
  if (seed) seed(platform_->Prefs());
  booted_ = platform_->Boot(scene);
  if (!booted_) failure_ = platform_->Failure();
}

std::optional<engine::RayHit> BootedTrack::Cast(const CarRay& ray) {
  return Scene().Physics().Raycast(ray.origin, ray.direction, ray.length);
}

}  // namespace contenttest
