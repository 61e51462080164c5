// Window runs in a build without the window backend: say so and stop.
#include "app/run_window.h"

#include <iostream>

namespace app {

int RunWindow(const CommandLine&, engine::Settings, engine::ScriptRegistry, const std::string&,
              engine::ScriptedInput) {
  std::cerr << "tiltrace: this build has no window backend yet; use --headless\n";
  return 2;
}

}  // namespace app
