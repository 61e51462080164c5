// Registers the online mode's screen with the engine.
#pragma once

#include "engine/script.h"
#include "online/ranking.h"

namespace online {

// `makeLeaderGhost` turns a fetched leader's replay into a ghost; null: the screen offers none.
void RegisterOnlineScripts(engine::ScriptRegistry& registry,
                           LeaderGhostMaker makeLeaderGhost = nullptr);

}  // namespace online
