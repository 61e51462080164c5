// The game on the headless backend.
#include "game_platform.h"

#include "app/game_scripts.h"
#include "engine/headless/headless_backend.h"

namespace checkcontent {

// Registers the game's script classes first, then moves the filled registry, the settings and a
// new headless backend into a platform the caller owns.
std::unique_ptr<engine::Platform> HeadlessGame(engine::Settings settings) {
  engine::ScriptRegistry registry;
  app::RegisterGameScripts(registry);
  return std::make_unique<engine::Platform>(std::move(settings), std::move(registry),
                                            std::make_unique<engine::HeadlessBackend>());
}

}  // namespace checkcontent
