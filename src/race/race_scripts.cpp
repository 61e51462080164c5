// Registers the race controllers with the engine.
#include "race/race_scripts.h"

#include "race/hidden_track_race.h"
#include "race/intro_lap.h"
#include "race/race_pause.h"
#include "race/track_race.h"
#include "race/track_race_raised_ray.h"

namespace race {

// Ties each script name to a way of making its controller. The lambdas hold their own copies of
// the two callbacks, which therefore outlast this call, and pass them on without testing for null.
void RegisterRaceScripts(engine::ScriptRegistry& registry, ScoreSubmissionFactory makeSubmission,
                         VersionRequest askVersion) {
  registry.Add("Engine", [makeSubmission] { return std::make_unique<TrackRace>(makeSubmission); });
  registry.Add("EngineSpec",
               [makeSubmission] { return std::make_unique<TrackRaceRaisedRay>(makeSubmission); });
  // Registered by type alone, so neither callback reaches this controller.
  registry.Add<HiddenTrackRace>("EngineSpecial");
  registry.Add("Calibrazione", [askVersion] { return std::make_unique<IntroLap>(askVersion); });
  registry.Add<RacePause>("RacePause");
}

}  // namespace race
