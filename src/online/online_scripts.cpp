// Registers the online mode's screen with the engine.
#include "online/online_scripts.h"

#include <memory>

#include "online/ranking.h"

namespace online {

void RegisterOnlineScripts(engine::ScriptRegistry& registry, GhostPreparer prepareGhost) {
  registry.Add("Ranking", [prepareGhost] { return std::make_unique<Ranking>(prepareGhost); });
}

}  // namespace online
