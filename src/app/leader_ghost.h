// The online leader's ghost: a verified race's replay driven again headless when it is fetched,
// its car's poses kept as a ghost lap that the next online race on the track shows.
#pragma once

#include <filesystem>
#include <string>

#include "engine/platform.h"

namespace app {

// Drives `replayText` again on the game's content (a headless game of its own, on a store of its
// own in a temporary folder) and writes the car's pose of every step the race clock ran to
// `ghostFile`. False, with `problem` set, for a replay that is not one, of content this game
// does not hold, or whose race did not run to its end.
bool MakeLeaderGhost(engine::Platform& game, const std::string& replayText,
                     const std::filesystem::path& ghostFile, std::string& problem);

}  // namespace app
