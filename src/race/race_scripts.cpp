// Registers the race controllers with the engine.
#include "race/race_scripts.h"

#include "race/engine_controller.h"

namespace race {

void RegisterRaceScripts(engine::ScriptRegistry& registry) {
  registry.Add<Engine>("Engine");
}

}  // namespace race
