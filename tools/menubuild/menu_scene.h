// A menu scene from its description and the shared car parts: the menus show the race's own car.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace menubuild {

// Copies the description and puts in every object that names a part ("fromParts": "supercar")
// that part of the parts file, with the description's own fields (position, rotation, scale, ...)
// laid over it. The parts' materials join the scene's (the description's win on a clash).
// Throws std::runtime_error naming what is wrong.
nlohmann::json BuildMenuScene(const nlohmann::json& menu, const nlohmann::json& parts);

}  // namespace menubuild
