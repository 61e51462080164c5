// What a race scene must hold for its controller: the names it binds, shown, with their parts.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace checkcontent {

// Every problem found in one scene file's JSON, each a full sentence; empty when it is fine.
// Scenes without a race controller ("Engine" script) have nothing to check.
std::vector<std::string> CheckRaceScene(const nlohmann::json& scene);

}  // namespace checkcontent
