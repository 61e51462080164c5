// Registers the race controllers with the engine.
#pragma once

#include "engine/script.h"

namespace race {

void RegisterRaceScripts(engine::ScriptRegistry& registry);

}  // namespace race
