// Registers the race controllers with the engine.
#include "race/race_scripts.h"

#include "race/calibrazione.h"
#include "race/engine_controller.h"
#include "race/engine_spec.h"
#include "race/engine_special.h"
#include "race/race_pause.h"

namespace race {

void RegisterRaceScripts(engine::ScriptRegistry& registry, ScoreSubmissionFactory makeSubmission,
                         VersionRequest askVersion) {
  registry.Add("Engine", [makeSubmission] { return std::make_unique<Engine>(makeSubmission); });
  registry.Add("EngineSpec",
               [makeSubmission] { return std::make_unique<EngineSpec>(makeSubmission); });
  registry.Add<EngineSpecial>("EngineSpecial");
  registry.Add("Calibrazione", [askVersion] { return std::make_unique<Calibrazione>(askVersion); });
  registry.Add<RacePause>("RacePause");
}

}  // namespace race
