// A race scene started with the controller it runs: what that controller could not bind, and the
// track objects its rays need.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace checkcontent {

// Starts the scene file (…/scenes/NAME.json, with its folder's parent as the content folder) on
// the headless backend with the game's own scripts, once as the career's first race and once as
// its last, and returns every problem found, each a full sentence; empty when it is fine. A scene
// whose scripts are no race controller has nothing to check.
std::vector<std::string> CheckRaceScene(const std::filesystem::path& sceneFile);

}  // namespace checkcontent
