// Registers every script class of the game with the engine, by class name.
#pragma once

#include "engine/script.h"

namespace app {

void RegisterGameScripts(engine::ScriptRegistry& registry);

}  // namespace app
