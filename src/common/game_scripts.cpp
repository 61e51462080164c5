// Registers every script class of the game with the engine, by class name.
#include "common/game_scripts.h"

#include "career/career_scripts.h"
#include "race/race_scripts.h"

namespace common {

void RegisterGameScripts(engine::ScriptRegistry& registry) {
  race::RegisterRaceScripts(registry);
  career::RegisterCareerScripts(registry);
}

}  // namespace common
