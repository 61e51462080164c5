// Registers the race controllers with the engine.
#include "race/race_scripts.h"

namespace race {

void RegisterRaceScripts(engine::ScriptRegistry& /*registry*/) {}

}  // namespace race
