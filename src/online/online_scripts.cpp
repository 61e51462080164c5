// Registers the online mode's screen with the engine.
#include "online/online_scripts.h"

#include "online/ranking.h"

namespace online {

void RegisterOnlineScripts(engine::ScriptRegistry& registry) {
  registry.Add<Ranking>("Ranking");
}

}  // namespace online
