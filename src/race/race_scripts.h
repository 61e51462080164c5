// Registers the race controllers with the engine.
#pragma once

#include "engine/script.h"
#include "race/race_online.h"
#include "race/version_check.h"

namespace race {

// `makeSubmission` gives the controllers with an online mode their score write, `askVersion` the
// intro its version query (null: none).
void RegisterRaceScripts(engine::ScriptRegistry& registry,
                         ScoreSubmissionFactory makeSubmission = nullptr,
                         VersionRequest askVersion = nullptr);

}  // namespace race
