// Registers the race controllers with the engine.
#include "race/race_scripts.h"

#include "race/engine_controller.h"
#include "race/race_pause.h"

namespace race {

void RegisterRaceScripts(engine::ScriptRegistry& registry, ScoreSubmissionFactory makeSubmission) {
  registry.Add("Engine", [makeSubmission] { return std::make_unique<Engine>(makeSubmission); });
  registry.Add("RacePause", [] { return std::make_unique<RacePause>(); });
}

}  // namespace race
