// Registers the online mode's screen with the engine.
#include "online/online_scripts.h"

#include <memory>

#include "online/ranking.h"

namespace online {

void RegisterOnlineScripts(engine::ScriptRegistry& registry, LeaderGhostMaker makeLeaderGhost) {
  registry.Add("Ranking", [makeLeaderGhost] { return std::make_unique<Ranking>(makeLeaderGhost); });
}

}  // namespace online
