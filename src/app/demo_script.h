// The engine's demo scene script: spins the boxes, counts button presses.
#pragma once

#include "engine/script.h"

namespace app {

void RegisterDemoScripts(engine::ScriptRegistry& registry);

}  // namespace app
