// Registers the race controllers with the engine.
#include "race/race_scripts.h"

#include "race/engine_controller.h"

namespace race {

void RegisterRaceScripts(engine::ScriptRegistry& registry, ScoreSubmissionFactory makeSubmission) {
  registry.Add("Engine", [makeSubmission] { return std::make_unique<Engine>(makeSubmission); });
}

}  // namespace race
