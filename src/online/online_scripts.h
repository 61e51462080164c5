// Registers the online mode's screen with the engine.
#pragma once

#include "engine/script.h"
#include "online/ranking.h"

namespace online {

// `prepareGhost` turns a fetched verified race into a ghost; null: the screen offers none.
void RegisterOnlineScripts(engine::ScriptRegistry& registry, GhostPreparer prepareGhost = nullptr);

}  // namespace online
