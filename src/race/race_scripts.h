// Registers the race controllers with the engine.
#pragma once

#include "engine/script.h"
#include "race/score_submission.h"

namespace race {

// `makeSubmission` gives the race controllers their online score write (null: none).
void RegisterRaceScripts(engine::ScriptRegistry& registry,
                         ScoreSubmissionFactory makeSubmission = nullptr);

}  // namespace race
