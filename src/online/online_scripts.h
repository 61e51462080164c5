// Registers the online mode's screen with the engine.
#pragma once

#include "engine/script.h"

namespace online {

void RegisterOnlineScripts(engine::ScriptRegistry& registry);

}  // namespace online
