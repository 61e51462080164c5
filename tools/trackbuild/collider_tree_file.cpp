// The collider tree's shape for a track scene, from the game's own loader and collision world.
#include "collider_tree_file.h"

#include "app/scratch_folder.h"
#include "engine/scene_loader.h"
#include "game_platform.h"

namespace trackbuild {

bool WriteColliderTree(const std::string& sceneName, const std::string& sceneJson,
                       const std::filesystem::path& file, std::string& error) {
  // The game's platform wants a store and a data folder; they are thrown away.
  app::ScratchFolder scratch("tiltrace-trackbuild");
  if (scratch.Path().empty()) {
    error = "no temporary folder for the scene's store";
    return false;
  }
  engine::Settings settings;
  settings.dataDir = scratch.Path() / "data";
  settings.prefsFile = scratch.Path() / "prefs.sqlite";
  const auto game = checkcontent::HeadlessGame(std::move(settings));
  const std::unique_ptr<engine::Scene> scene =
      engine::LoadSceneFromText(sceneName, sceneJson, sceneName, game->Registry(), *game, error);
  if (scene == nullptr) return false;
  if (!scene->Physics().Tree().Write(file)) {
    error = "cannot be written";
    return false;
  }
  return true;
}

}  // namespace trackbuild
