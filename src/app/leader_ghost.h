// The online leader's ghost: a verified race's replay driven again headless, a few steps a frame,
// its car's poses kept as a ghost lap that the next online race on the track shows.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/platform.h"
#include "online/ghost_preparation.h"

namespace app {

// Drives `replayText` again on the game's content (a headless game of its own, on a store of its
// own in a temporary folder) and, once its race has run to its end, writes the car's pose of
// every step the race clock ran to `ghostFile`. It ends without writing anything for a replay that
// is not one, of content this game does not hold, or whose race did not run to its end.
std::unique_ptr<online::GhostPreparation> PrepareLeaderGhost(engine::Platform& game,
                                                             std::string replayText,
                                                             std::filesystem::path ghostFile);

}  // namespace app
