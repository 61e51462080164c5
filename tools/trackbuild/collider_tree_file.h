// The shape of a track scene's collider tree, as the game would build it, written for the game.
#pragma once

#include <filesystem>
#include <string>

namespace trackbuild {

// Loads the scene as the game does (its scripts attached, nothing started), builds its
// collision world and writes the shape of the world's tree to `file`. False, with `error`, when
// the scene does not load or the file cannot be written.
bool WriteColliderTree(const std::string& sceneName, const std::string& sceneJson,
                       const std::filesystem::path& file, std::string& error);

}  // namespace trackbuild
