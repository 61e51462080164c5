// tiltrace --headless --replay FILE: a race's replay checked and driven again, headless.
#pragma once

#include "app/command_line.h"
#include "engine/platform.h"
#include "engine/settings.h"

namespace app {

// Plays the replay on a store of its own in a temporary folder (the player's store is not
// touched), with no score server; prints the dump with --dump. A replay that is refused (too
// large, too long for its time limit, of content this game does not hold, or malformed) is not
// run: one message on stderr, and 2.
int RunReplay(const CommandLine& cl, engine::Settings settings, engine::ScriptRegistry registry);

}  // namespace app
