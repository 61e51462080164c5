// The game on the headless backend with every script class of the game registered.
#pragma once

#include <memory>

#include "engine/platform.h"
#include "engine/settings.h"

namespace checkcontent {

// The one place the tools, content tests and benchmarks get the game's script registry from.
std::unique_ptr<engine::Platform> HeadlessGame(engine::Settings settings);

}  // namespace checkcontent
