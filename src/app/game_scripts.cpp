// Registers every script class of the game with the engine, by class name, and its sounds.
#include "app/game_scripts.h"

#include "app/leader_ghost.h"
#include "career/career_scripts.h"
#include "common/game_sounds.h"
#include "online/online_scripts.h"
#include "online/score_requests.h"
#include "online/score_submission.h"
#include "race/race_scripts.h"

namespace app {

void RegisterGameScripts(engine::ScriptRegistry& registry) {
  race::RegisterRaceScripts(registry, online::MakeScoreSubmission, online::GetVersion);
  online::RegisterOnlineScripts(registry, PrepareLeaderGhost);
  career::RegisterCareerScripts(registry);
  common::AddGameSounds(registry);
}

}  // namespace app
